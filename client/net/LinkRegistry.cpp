#include "client/net/LinkRegistry.h"

#include "common/Numbers.h"

#include <set>
#include <thread>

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
    for (int type = 1; type <= 4; ++type) {
        // A reply cannot make the program open links without end: the first entries of a type,
        // each key once.
        std::set<std::string> built;
        for (const ServerEntry& entry : session.servers(type)) {
            if (built.size() == kMaxLinksPerType) break;
            const std::string key = keyOf(entry.type(), entry.name());
            const std::uint16_t port = common::portNumber(entry.port());
            if (!built.insert(key).second || port == 0) continue;
            Record record{
                key,          entry.name(),
                entry.type(), entry.host(),
                port,         std::make_unique<CNetwork>(entry, credentials, stamp_, timing_)};
            CNetwork* link = record.link.get();
            replace(std::move(record));
            if (type != 2) link->start();
        }
    }
}

std::vector<CNetwork*> LinkRegistry::linksOfType(const std::string& type) const {
    std::lock_guard lock(mutex_);
    std::vector<CNetwork*> links;
    for (const auto& [key, record] : records_)
        if (record.type == type) links.push_back(record.link.get());
    return links;
}

CNetwork* LinkRegistry::find(const std::string& type, const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(keyOf(type, name));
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
    // Destroyed outside the lock: stopping a link may wait for its connect thread.
}

void LinkRegistry::setPasswordDigest(const std::string& digest) {
    std::lock_guard lock(mutex_);
    for (auto& [key, record] : records_) record.link->setPasswordDigest(digest);
}

// The links stop side by side and outside the lock: each stop may wait for its connect thread.
void LinkRegistry::stopAll() {
    std::vector<CNetwork*> links;
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, record] : records_) links.push_back(record.link.get());
    }
    std::vector<std::thread> stopping;
    stopping.reserve(links.size());
    for (CNetwork* link : links) stopping.emplace_back([link] { link->stop(); });
    for (std::thread& t : stopping) t.join();
}

std::size_t LinkRegistry::size() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

}  // namespace net
