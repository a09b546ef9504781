#include "client/net/CNetwork.h"

#include "client/net/Commands.h"
#include "client/net/TextSplit.h"
#include "common/Numbers.h"

#include <utility>

namespace net {

CNetwork::CNetwork(ServerEntry entry, LinkCredentials credentials, StampSource stamp, Timing timing)
    : entry_(std::move(entry)),
      credentials_(std::move(credentials)),
      stamp_(std::move(stamp)),
      timing_(timing),
      transport_(*this) {
    if (entry_.type() == "1" || entry_.type() == "2")
        transport_.setReadPause(timing_.quoteReadPause);
}

CNetwork::~CNetwork() {
    stop();
    std::thread finished;
    {
        std::lock_guard lock(threadMutex_);
        finished = std::move(thread_);
    }
    if (finished.joinable()) finished.join();
}

ServerEntry CNetwork::entry() const {
    std::lock_guard lock(entryMutex_);
    return entry_;
}

LinkCredentials CNetwork::credentials() const {
    std::lock_guard lock(entryMutex_);
    return credentials_;
}

void CNetwork::setPasswordDigest(const std::string& digest) {
    std::lock_guard lock(entryMutex_);
    credentials_.passwordDigest = digest;
}

void CNetwork::start() {
    if (started_) return;
    stopEvent_.reset();
    started_ = true;
    mayStart_ = true;
    running_ = true;
    std::lock_guard lock(threadMutex_);
    if (!threadActive_ && mayStart_) launchConnectThread();
}

void CNetwork::launchConnectThread() {
    mayStart_ = false;
    if (thread_.joinable()) thread_.join();  // a thread that ended by itself
    threadActive_ = true;
    thread_ = std::thread([this] { connectAndLogin(); });
}

void CNetwork::stop() {
    if (started_.exchange(false)) {
        mayStart_ = false;
        running_ = false;
        std::thread ending;
        {
            std::unique_lock lock(threadMutex_);
            if (threadActive_) {
                stopEvent_.set();
                transport_.stop();  // also ends a connection attempt the thread is waiting on
                threadEnded_.wait_for(lock, timing_.stopWait, [this] { return !threadActive_; });
            }
            ending = std::move(thread_);
        }
        // Every wait of the thread is on the stop event, so it ends within one step if it has not.
        if (ending.joinable()) ending.join();
    }
    transport_.stop();
}

bool CNetwork::send(const std::string& text) {
    return send(text.data(), text.size());
}

bool CNetwork::send(const char* data, std::size_t length) {
    return transport_.send(data, length);
}

void CNetwork::onReceive(platform::TcpClient&, const char* data, std::size_t length) {
    inbox_.receive(data, length, stamp_ ? stamp_() : Stamp());
}

void CNetwork::onClose(platform::TcpClient&) {
    std::lock_guard lock(threadMutex_);
    if (!threadActive_ && mayStart_ && running_) launchConnectThread();
}

void CNetwork::onError(platform::TcpClient& client, platform::SocketOperation, int) {
    onClose(client);
}

// Up to `connectChecks` steps for the connection; false when stopped meanwhile.
bool CNetwork::waitUntilConnected() {
    for (int i = 0; i < timing_.connectChecks && !isConnected(); ++i)
        if (stopped(timing_.step)) return false;
    return true;
}

bool CNetwork::waitUntilTransportStopped() {
    while (transport_.state() != platform::TcpClient::Stopped)
        if (stopped(timing_.step)) return false;
    return true;
}

CNetwork::Reply CNetwork::waitForReply() {
    const auto deadline = std::chrono::steady_clock::now() + timing_.replyWait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (inbox_.replyArrived() && isConnected()) return Reply::Accepted;
        if (inbox_.refusalArrived()) return Reply::Refused;
        if (stopped(timing_.replyStep)) return Reply::None;
    }
    return Reply::None;
}

CNetwork::Attempt CNetwork::loginHere() {
    transport_.stop();
    if (!firstAttempt_.exchange(false) && stopped(timing_.retry)) return Attempt::Stopped;
    if (!waitUntilTransportStopped()) return Attempt::Stopped;
    const ServerEntry target = entry();
    ++attempts_;
    const std::uint16_t port = common::portNumber(target.port());
    inbox_.reset();  // nothing of an earlier connection may run into this one's replies
    if (port == 0 || !transport_.start(target.host(), port, false)) return Attempt::Retry;
    if (!waitUntilConnected()) return Attempt::Stopped;
    if (!isConnected()) return Attempt::Retry;
    const LinkCredentials c = credentials();
    inbox_.clearReplyFlag();
    send(commands::linkLogin(c.passwordDigest, c.mark, target.key(), c.user, c.loginRange));
    if (waitForReply() == Reply::Accepted) return Attempt::LoggedIn;
    return stopEvent_.isSet() ? Attempt::Stopped : Attempt::NoReply;
}

bool CNetwork::reloginThroughLoginServer() {
    inbox_.setQueueing(false);
    const bool refreshed = askLoginServer();
    inbox_.setQueueing(true);
    return refreshed;
}

bool CNetwork::askLoginServer() {
    auto pause = timing_.fallbackFirst;
    bool freshLogin = false;
    for (bool first = true; running_; first = false) {
        // A refused re-login is followed at once by the account login; other retries wait.
        if (!first && !freshLogin) {
            if (stopped(pause)) return false;
            pause = std::min(pause * 2, timing_.fallbackMost);
        }
        transport_.stop();
        if (stopped(timing_.step) || !waitUntilTransportStopped()) return false;
        const LinkCredentials c = credentials();
        inbox_.reset();
        if (!transport_.start(c.loginHost, c.loginPort, false)) continue;
        if (!waitUntilConnected()) return false;
        if (!isConnected()) continue;
        inbox_.clearReplyFlag();
        const bool asFresh = std::exchange(freshLogin, false);
        send(asFresh ? commands::accountLogin(c.user, c.passwordDigest)
                     : commands::linkRelogin(c.user, c.passwordDigest, entry().name()));
        const Reply reply = waitForReply();
        if (stopEvent_.isSet()) return false;
        if (reply == Reply::Refused && !asFresh) freshLogin = true;
        if (reply != Reply::Accepted) continue;
        ServerEntry refreshed = entry();
        LinkCredentials updated = credentials();
        const std::string text = inbox_.lastLoginReply();
        if (!(asFresh ? applyFreshLogin(text, refreshed, updated)
                      : applyRelogin(text, refreshed, updated)))
            continue;
        std::lock_guard lock(entryMutex_);
        entry_ = refreshed;
        updated.passwordDigest = credentials_.passwordDigest;  // a change meanwhile is kept
        credentials_ = updated;
        return true;
    }
    return false;
}

void CNetwork::connectAndLogin() {
    for (bool going = true; going && running_;) {
        switch (loginHere()) {
            case Attempt::LoggedIn:
            case Attempt::Stopped:
                going = false;
                break;
            case Attempt::Retry:
                break;
            case Attempt::NoReply:
                // A fresh entry is tried at once; the retry pause is for failed attempts.
                going = reloginThroughLoginServer();
                firstAttempt_ = going;
                break;
        }
    }
    std::lock_guard lock(threadMutex_);
    threadActive_ = false;
    mayStart_ = started_.load();
    threadEnded_.notify_all();
}

namespace {

void adoptEntry(const ServerEntry& fresh, ServerEntry& entry) {
    for (int i = 2; i <= 9; ++i)
        entry.fields[static_cast<std::size_t>(i)] = fresh.fields[static_cast<std::size_t>(i)];
    entry.setTradingHours();
}

}  // namespace

bool CNetwork::applyRelogin(const std::string& reply, ServerEntry& entry,
                            LinkCredentials& credentials) {
    const auto pieces = leadSplitTailDropped(afterAtSign(reply), "#");
    if (pieces.size() < 6) return false;
    const ServerEntry fresh = parseServerEntry(removeAll(pieces[5], "#markserver:"));
    if (fresh.fieldCount < 10) return false;
    credentials.mark = removeAll(pieces[1], "#mark:");
    credentials.loginRange = removeAll(pieces[4], "#loginrange:");
    adoptEntry(fresh, entry);
    return true;
}

bool CNetwork::applyFreshLogin(const std::string& reply, ServerEntry& entry,
                               LinkCredentials& credentials) {
    const LoginReply parsed = parseLoginReply(reply, ReplyLink::Login);
    if (parsed.mark.empty()) return false;
    for (const ServerEntry& fresh : parsed.entries) {
        if (fresh.fieldCount < 10 || fresh.name() != entry.name() || fresh.type() != entry.type())
            continue;
        credentials.mark = parsed.mark;
        credentials.loginRange = parsed.loginRange;
        adoptEntry(fresh, entry);
        return true;
    }
    return false;
}

}  // namespace net
