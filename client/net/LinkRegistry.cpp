/*
 * Builds one CNetwork per chosen server entry of the session, keyed by type and name, and owns
 * them in a map guarded by one mutex. Lookups hand out raw pointers to links the registry keeps
 * owning. replace swaps a record in and lets the displaced link be destroyed after the lock is
 * released. Destroying the registry stops every link.
 */
#include "client/net/LinkRegistry.h"

#include "common/Numbers.h"

#include <map>

namespace net {

LinkRegistry::LinkRegistry(CNetwork::StampSource stamp, CNetwork::Timing timing)
    : stamp_(std::move(stamp)), timing_(timing) {}

LinkRegistry::~LinkRegistry() {
    stopAll();
}

void LinkRegistry::build(const SessionInfo& session) {
    const LinkCredentials credentials{session.user(),      session.passwordDigest(),
                                      session.mark(),      session.loginRange(),
                                      session.loginHost(), session.loginPort()};
    for (const LinkType type : kLinkTypes) {
        // An entry whose key came before replaces the earlier one. A reply cannot make the
        // program open links without end: the first keys of a type, each link once.
        const std::vector<ServerEntry> entries = session.servers(type);
        std::vector<const ServerEntry*> chosen;
        std::map<std::string, std::size_t> keyAt;
        for (const ServerEntry& entry : entries) {
            // A port that gives 0 (outside 1..65535) skips the entry.
            if (common::portNumber(entry.port()) == 0) continue;
            const std::string key = keyOf(entry.type(), entry.name());
            if (const auto at = keyAt.find(key); at != keyAt.end()) {
                // A repeated key points its slot at the later entry and keeps the slot's place and
                // the count. Keys A, B, A give two links, with the second A's entry in the first
                // slot.
                chosen[at->second] = &entry;
            } else if (chosen.size() < kMaxLinksPerType) {
                keyAt.emplace(key, chosen.size());
                chosen.push_back(&entry);
            }
        }
        for (const ServerEntry* entry : chosen) {
            Record record{keyOf(entry->type(), entry->name()),
                          entry->name(),
                          entry->type(),
                          entry->host(),
                          common::portNumber(entry->port()),
                          std::make_unique<CNetwork>(*entry, credentials, stamp_, timing_)};
            // Taken before the move, since the record goes into the map and the registry keeps
            // owning the link.
            CNetwork* link = record.link.get();
            replace(std::move(record));
            if (type != LinkType::Depth) link->start();  // a depth link waits for its contract
        }
    }
}

std::vector<CNetwork*> LinkRegistry::linksOfType(LinkType type) const {
    std::lock_guard lock(mutex_);
    std::vector<CNetwork*> links;
    for (const auto& [key, record] : records_)
        if (record.type == linkTypeText(type)) links.push_back(record.link.get());
    return links;
}

CNetwork* LinkRegistry::find(LinkType type, const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(keyOf(linkTypeText(type), name));
    return found == records_.end() ? nullptr : found->second.link.get();
}

void LinkRegistry::replace(Record record) {
    std::unique_ptr<CNetwork> older;
    {
        std::lock_guard lock(mutex_);
        auto found = records_.find(record.key);
        if (found != records_.end()) older = std::move(found->second.link);
        records_[record.key] = std::move(record);
    }
    // Destroyed outside the lock: destroying a link waits for a callback of it in progress.
}

void LinkRegistry::setPasswordDigest(const std::string& digest) {
    std::lock_guard lock(mutex_);
    for (auto& [key, record] : records_) record.link->setPasswordDigest(digest);
}

void LinkRegistry::stopAll() {
    std::lock_guard lock(mutex_);
    // Runs under the mutex, so a link's stop must not call back into the registry.
    for (auto& [key, record] : records_) record.link->stop();
}

std::size_t LinkRegistry::size() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

}  // namespace net
