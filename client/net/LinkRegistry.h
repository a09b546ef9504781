#pragma once

#include "client/net/CNetwork.h"
#include "client/net/SessionInfo.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

// The typed links of the session by key "type_name" ("3_TRADE", "4_QUERY", "1_CL", "2_CL1612").
// Links of types 1, 3 and 4 start when built; depth links wait until the depth pane asks.
class LinkRegistry {
  public:
    struct Record {
        std::string key;
        std::string name;
        std::string type;
        std::string host;
        int port = 0;
        std::unique_ptr<CNetwork> link;
    };

    static constexpr std::size_t kMaxLinksPerType = 64;

    LinkRegistry(CNetwork::StampSource stamp, CNetwork::Timing timing = {});
    ~LinkRegistry();

    void build(const SessionInfo& session);
    // Every link of a type, each once.
    std::vector<CNetwork*> linksOfType(LinkType type) const;
    // The link of a type and name, or null.
    CNetwork* find(LinkType type, const std::string& name) const;
    // Puts a record in, destroying an earlier one with the same key first.
    void replace(Record record);
    void stopAll();
    // After a password change: every link logs in with the new digest from now on.
    void setPasswordDigest(const std::string& digest);
    std::size_t size() const;

    static std::string keyOf(const std::string& type, const std::string& name) {
        return type + "_" + name;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Record> records_;
    CNetwork::StampSource stamp_;
    CNetwork::Timing timing_;
};

}  // namespace net
