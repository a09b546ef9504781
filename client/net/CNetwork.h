#pragma once

#include "client/net/LinkFeed.h"
#include "client/net/LinkInbox.h"
#include "client/net/LinkLoginMachine.h"
#include "client/net/LoginReply.h"
#include "platform/NetworkTimer.h"
#include "platform/TcpClient.h"

#include <functional>
#include <mutex>
#include <string>

namespace net {

// What a typed link copies from the session when it is created.
struct LinkCredentials {
    std::string user;
    std::string passwordDigest;  // md5hex(password)
    std::string mark;
    std::string loginRange;
    std::string loginHost;  // the account login's server, for the re-login
    std::uint16_t loginPort = 5001;
};

// One typed link (market, depth, TRADE or QUERY): a TCP transport whose reads are deframed into
// the inbound queue, driven by a LinkLoginMachine on the network thread: it connects, logs in
// with md5hex(md5hex(password) + mark + entry key), retries every 3000 ms, and when no login
// reply comes within 5000 ms asks the login server for a fresh entry. A login server that has
// forgotten the session (it restarted) refuses that: the link then logs the account in afresh
// with the kept digest and takes its entry from the new session. Loss is noticed by the
// consumers. No thread of its own and no waits: start and stop return at once.
class CNetwork : public platform::TcpClientListener, public LinkFeed, private LinkLoginHost {
  public:
    using Timing = LinkTiming;
    using StampSource = std::function<Stamp()>;

    CNetwork(ServerEntry entry, LinkCredentials credentials, StampSource stamp, Timing timing = {});
    ~CNetwork() override;
    CNetwork(const CNetwork&) = delete;
    CNetwork& operator=(const CNetwork&) = delete;

    void start();
    void stop();
    bool send(const std::string& text);
    bool send(const char* data, std::size_t length);

    InboundBatch takeInbound() override { return inbox_.takeAll(); }
    void recycleInbound(InboundBatch&& spent) override { inbox_.recycle(std::move(spent)); }
    bool isConnected() const override { return transport_.state() == platform::TcpClient::Started; }
    platform::TcpClient::State transportState() const { return transport_.state(); }
    std::string lastLoginReply() const { return inbox_.lastLoginReply(); }
    ServerEntry entry() const;
    LinkCredentials credentials() const;
    // The account's password changed: every later login of this link (and its fallback through
    // the login server) uses the new digest.
    void setPasswordDigest(const std::string& digest);
    // Connecting or logging in (not logged in, not stopped).
    bool connecting() const;
    // Connection attempts started so far (for diagnostics and tests).
    int connectAttempts() const;

    // Refreshes entry, mark and login range from a link re-login reply; false leaves them as
    // they were.
    static bool applyRelogin(const std::string& reply, ServerEntry& entry,
                             LinkCredentials& credentials);
    // Takes mark, login range and this link's entry (same name and type) from an account login
    // reply; false leaves them as they were.
    static bool applyFreshLogin(const std::string& reply, ServerEntry& entry,
                                LinkCredentials& credentials);

    void onConnect(platform::TcpClient&) override;
    void onReceive(platform::TcpClient&, const char* data, std::size_t length) override;
    void onClose(platform::TcpClient&) override;
    void onError(platform::TcpClient&, platform::SocketOperation, int) override;

  private:
    bool connect(Target target) override;
    void closeTransport() override { transport_.stop(); }
    void sendLogin(Login login) override;
    bool adoptReply(Login login) override;
    void setQueueing(bool on) override { inbox_.setQueueing(on); }
    void armTimer(std::uint64_t serial, std::chrono::milliseconds delay) override;

    // A market or depth frame holds at most a contract list of its cap (5,000 contracts of
    // bounded texts, under 2 MiB): a longer one is dropped unread, never buffered whole.
    static constexpr std::size_t kMaxQuoteFrame = 4u << 20;

    mutable std::mutex entryMutex_;
    ServerEntry entry_;
    LinkCredentials credentials_;
    StampSource stamp_;
    LinkInbox inbox_;

    mutable std::mutex machineMutex_;  // every event of the machine runs under it
    LinkLoginMachine machine_;
    platform::NetworkTimer timer_;
    platform::TcpClient transport_;  // last: destroyed first, so no callback outlives the rest
};

}  // namespace net
