#pragma once

#include "client/net/LinkFeed.h"
#include "client/net/LinkInbox.h"
#include "client/net/LoginReply.h"
#include "platform/ManualResetEvent.h"
#include "platform/TcpClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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

// The waits of the connect-and-login thread (shortened only by tests).
struct LinkTiming {
    std::chrono::milliseconds retry{3000};
    std::chrono::milliseconds step{100};
    int connectChecks = 10;
    std::chrono::milliseconds replyWait{5000};
    std::chrono::milliseconds replyStep{10};
    std::chrono::milliseconds stopWait{2000};
    // Attempts through the login server are spaced, doubling from the first pause to the most.
    std::chrono::milliseconds fallbackFirst{1000};
    std::chrono::milliseconds fallbackMost{30000};
    // Market and depth links read at most this often: their workers take the quotes every
    // 100 ms anyway, and fewer, larger reads wake the network thread less.
    std::chrono::milliseconds quoteReadPause{50};
};

// One typed link (market, depth, TRADE or QUERY): a TCP transport whose reads are deframed into
// the inbound queue, and a connect-and-login thread that connects, logs in with
// md5hex(md5hex(password) + mark + entry key), retries every 3000 ms, and when no login reply
// comes within 5000 ms asks the login server for a fresh entry. A login server that has forgotten
// the session (it restarted) refuses that: the link then logs the account in afresh with the kept
// digest and takes its entry from the new session. Loss is noticed by the consumers.
class CNetwork : public platform::TcpClientListener, public LinkFeed {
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
    bool connectThreadRunning() const { return threadActive_; }
    // Connection attempts started so far (for diagnostics and tests).
    int connectAttempts() const { return attempts_; }

    // Refreshes entry, mark and login range from a link re-login reply; false leaves them as
    // they were.
    static bool applyRelogin(const std::string& reply, ServerEntry& entry,
                             LinkCredentials& credentials);
    // Takes mark, login range and this link's entry (same name and type) from an account login
    // reply; false leaves them as they were.
    static bool applyFreshLogin(const std::string& reply, ServerEntry& entry,
                                LinkCredentials& credentials);

    void onReceive(platform::TcpClient&, const char* data, std::size_t length) override;
    void onClose(platform::TcpClient&) override;
    void onError(platform::TcpClient&, platform::SocketOperation, int) override;

  private:
    void launchConnectThread();  // caller holds threadMutex_
    void connectAndLogin();
    enum class Attempt { LoggedIn, Retry, NoReply, Stopped };
    Attempt loginHere();               // connect to the entry and log in
    bool reloginThroughLoginServer();  // fresh entry from the login server; false when stopped
    bool askLoginServer();
    bool stopped(std::chrono::milliseconds wait) const { return stopEvent_.wait(wait); }
    bool waitUntilTransportStopped();
    bool waitUntilConnected();
    enum class Reply { Accepted, Refused, None };
    Reply waitForReply();

    mutable std::mutex entryMutex_;
    ServerEntry entry_;
    LinkCredentials credentials_;
    StampSource stamp_;
    Timing timing_;
    LinkInbox inbox_;

    std::mutex threadMutex_;
    std::thread thread_;
    std::atomic<bool> threadActive_{false};
    std::atomic<bool> mayStart_{true};
    std::atomic<bool> firstAttempt_{true};
    std::atomic<bool> running_{true};
    std::atomic<bool> started_{false};
    std::atomic<int> attempts_{0};
    platform::ManualResetEvent stopEvent_;
    std::condition_variable threadEnded_;
    platform::TcpClient transport_;  // last: destroyed first, so no callback outlives the rest
};

}  // namespace net
