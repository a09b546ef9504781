#pragma once

#include <chrono>
#include <cstdint>

namespace net {

// The waits of a typed link's connect and login (shortened only by tests).
struct LinkTiming {
    std::chrono::milliseconds retry{3000};
    std::chrono::milliseconds step{100};
    int connectChecks = 10;
    std::chrono::milliseconds replyWait{5000};
    // Attempts through the login server are spaced, doubling from the first pause to the most.
    std::chrono::milliseconds fallbackFirst{1000};
    std::chrono::milliseconds fallbackMost{30000};
    // After a first refusal of the link login the login server is asked at once; each further
    // refusal in a row waits first, from `replyWait` doubling up to this.
    std::chrono::milliseconds refusedMost{60000};
    // Market and depth links read at most this often, all on one grid of the steady clock: their
    // workers take what came every 100 ms anyway (their cycle just after the reads), and the
    // network thread wakes once for all the links.
    std::chrono::milliseconds feedReadPause{100};
};

// What the link login machine asks of the link that drives it. Every call happens inside one
// of the machine's events.
class LinkLoginHost {
  public:
    enum class Target { Entry, LoginServer };
    enum class Login { Link, Relogin, Account };

    virtual ~LinkLoginHost() = default;
    // Starts connecting (the inbox starts a new stream); false when no attempt could start.
    virtual bool connect(Target target) = 0;
    virtual void closeTransport() = 0;
    virtual void sendLogin(Login login) = 0;
    // Takes entry and credentials from the login server's accepted reply; false when unusable.
    virtual bool adoptReply(Login login) = 0;
    // While off, what arrives is not the link's own server speaking and is not queued.
    virtual void setQueueing(bool on) = 0;
    // One timer: arming again replaces the earlier wait; at expiry the host calls
    // timerFired(serial) with this serial.
    virtual void armTimer(std::uint64_t serial, std::chrono::milliseconds delay) = 0;
};

// A typed link's connect, login, reply wait, retry and fallback as events, without threads or
// waits of its own. The link connects to its entry and logs in; a failed attempt is retried
// every `retry`; when no login reply comes within `replyWait` (or the entry refuses, after a
// pause that grows with each refusal in a row) the link asks the login server for a fresh entry
// (a re-login, or after a refusal of that a fresh account login), spaced from `fallbackFirst`
// doubling to `fallbackMost`, then tries the entry again after `retry`. A logged-in link that
// loses its connection starts over after `retry`.
class LinkLoginMachine {
  public:
    enum class Phase {
        Idle,
        Pausing,        // before connecting to the entry
        Connecting,     // to the entry
        AwaitingReply,  // the entry's login reply
        LoggedIn,
        FallbackPausing,  // before connecting to the login server
        FallbackConnecting,
        FallbackAwaitingReply,
    };
    enum class Reply { Accepted, Refused };

    LinkLoginMachine(LinkLoginHost& host, LinkTiming timing) : host_(host), timing_(timing) {}

    void start();
    void stop();
    void connected();
    void connectFailed();  // the attempt failed, or the connection was lost
    void replied(Reply reply);
    void timerFired(std::uint64_t serial);

    Phase phase() const { return phase_; }
    bool working() const { return phase_ != Phase::Idle && phase_ != Phase::LoggedIn; }
    bool awaitingReply() const {
        return phase_ == Phase::AwaitingReply || phase_ == Phase::FallbackAwaitingReply;
    }
    int attempts() const { return attempts_; }  // connections to the entry started so far

  private:
    void arm(Phase phase, std::chrono::milliseconds delay);
    void disarm() { ++serial_; }
    void retryLater();
    void connectToEntry();
    void fallBack(std::chrono::milliseconds delay);
    void refused();
    void nextFallback();
    void connectToLoginServer();

    LinkLoginHost& host_;
    const LinkTiming timing_;
    Phase phase_ = Phase::Idle;
    std::uint64_t serial_ = 0;
    int attempts_ = 0;
    bool freshLogin_ = false;  // the next fallback asks as an account login
    LinkLoginHost::Login asked_ = LinkLoginHost::Login::Link;
    std::chrono::milliseconds fallbackPause_{0};
    std::chrono::milliseconds refusedPause_{0};  // after the next refusal; none after a login
};

}  // namespace net
