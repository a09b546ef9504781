#include "client/net/LinkRegistry.h"

#include "common/Numbers.h"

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
        for (const ServerEntry& entry : session.servers(type)) {
            Record record{keyOf(entry.type(), entry.name()),
                          entry.name(),
                          entry.type(),
                          entry.host(),
                          static_cast<int>(common::leadingInteger(entry.port())),
                          std::make_unique<CNetwork>(entry, credentials, stamp_, timing_)};
            CNetwork* link = record.link.get();
            replace(std::move(record));
            if (type != 2) link->start();
        }
    }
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

void LinkRegistry::stopAll() {
    std::lock_guard lock(mutex_);
    for (auto& [key, record] : records_) record.link->stop();
}

std::size_t LinkRegistry::size() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

}  // namespace net
