/*
 * Joins a TcpClient, a LinkInbox and a LinkLoginMachine into one typed link. Transport callbacks
 * deframe and stamp every read into the inbox, then turn connection events and login replies into
 * machine events; the machine acts back through the private LinkLoginHost methods (connect,
 * sendLogin, adoptReply, armTimer, setQueueing). entryMutex_ guards entry and credentials, which
 * are only handed out as copies; machineMutex_ serialises every machine event, timer firings
 * included. adoptReply builds the new entry and credentials on copies and swaps them in under the
 * lock only when the reply parses.
 */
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
      inbox_(entry_.is(LinkType::Market) || entry_.is(LinkType::Depth) ? kMaxQuoteFrame
                                                                       : Deframer::kMaxBody),
      machine_(*this, timing),
      timer_([this](std::uint64_t serial) {
          // Timer firings take the same lock as transport events, and pass back the serial given
          // to armTimer.
          std::lock_guard lock(machineMutex_);
          machine_.timerFired(serial);
      }),
      transport_(*this) {
    if (entry_.is(LinkType::Market) || entry_.is(LinkType::Depth))
        transport_.setReadPause(timing.feedReadPause);
}

CNetwork::~CNetwork() {
    stop();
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

bool CNetwork::connecting() const {
    std::lock_guard lock(machineMutex_);
    return machine_.working();
}

int CNetwork::connectAttempts() const {
    std::lock_guard lock(machineMutex_);
    return machine_.attempts();
}

void CNetwork::start() {
    std::lock_guard lock(machineMutex_);
    machine_.start();
}

void CNetwork::stop() {
    {
        std::lock_guard lock(machineMutex_);
        // The machine is stopped under its lock; the timer and transport, whose callbacks also
        // take machineMutex_, are stopped after it is released.
        machine_.stop();
    }
    timer_.cancel();
    transport_.stop();
}

bool CNetwork::send(const std::string& text) {
    return send(text.data(), text.size());
}

bool CNetwork::send(const char* data, std::size_t length) {
    return transport_.send(data, length);
}

void CNetwork::onConnect(platform::TcpClient&) {
    std::lock_guard lock(machineMutex_);
    machine_.connected();
}

void CNetwork::onReceive(platform::TcpClient&, const char* data, std::size_t length) {
    // Deframing runs before the machine lock is taken; with no stamp source each message gets a
    // default Stamp.
    inbox_.receive(data, length, stamp_ ? stamp_() : Stamp());
    std::lock_guard lock(machineMutex_);
    // Replies matter only while the machine waits for one, and an accepted reply is checked before
    // a refusal.
    if (!machine_.awaitingReply()) return;
    if (inbox_.replyArrived())
        machine_.replied(LinkLoginMachine::Reply::Accepted);
    else if (inbox_.refusalArrived())
        machine_.replied(LinkLoginMachine::Reply::Refused);
}

void CNetwork::onClose(platform::TcpClient&) {
    std::lock_guard lock(machineMutex_);
    machine_.connectFailed();
}

void CNetwork::onError(platform::TcpClient& client, platform::SocketOperation, int) {
    // Any socket error is handled as a close, which the machine sees as a failed connect.
    onClose(client);
}

// ---- What the machine asks ----

bool CNetwork::connect(Target target) {
    // Both are cleared before connecting, so the machine never acts on a reply from the previous
    // connection.
    inbox_.reset();  // nothing of an earlier connection may run into this one's replies
    inbox_.clearReplyFlag();
    // The login server comes from the credentials; a link server from its entry, and a port that
    // portNumber turns into 0 fails without starting the transport.
    if (target == Target::LoginServer) {
        const LinkCredentials c = credentials();
        return transport_.start(c.loginHost, c.loginPort, true);
    }
    const ServerEntry server = entry();
    const std::uint16_t port = common::portNumber(server.port());
    return port != 0 && transport_.start(server.host(), port, true);
}

void CNetwork::sendLogin(Login login) {
    // One copy serves the whole command, so a concurrent setPasswordDigest cannot mix two digests
    // into it.
    const LinkCredentials c = credentials();
    switch (login) {
        case Login::Link:
            send(
                commands::linkLogin(c.passwordDigest, c.mark, entry().key(), c.user, c.loginRange));
            return;
        case Login::Relogin:
            send(commands::linkRelogin(c.user, c.passwordDigest, entry().name()));
            return;
        case Login::Account:
            send(commands::accountLogin(c.user, c.passwordDigest));
            return;
    }
}

bool CNetwork::adoptReply(Login login) {
    // Works on copies outside entryMutex_; when parsing fails the members are left as they were.
    ServerEntry refreshed = entry();
    LinkCredentials updated = credentials();
    const std::string text = inbox_.lastLoginReply();
    if (!(login == Login::Account ? applyFreshLogin(text, refreshed, updated)
                                  : applyRelogin(text, refreshed, updated)))
        return false;
    std::lock_guard lock(entryMutex_);
    entry_ = refreshed;
    // A digest set by setPasswordDigest while the reply was parsed is not overwritten by the older
    // copy.
    updated.passwordDigest = credentials_.passwordDigest;  // a change meanwhile is kept
    credentials_ = updated;
    return true;
}

void CNetwork::armTimer(std::uint64_t serial, std::chrono::milliseconds delay) {
    timer_.arm(delay, serial);
}

namespace {

void adoptEntry(const ServerEntry& fresh, ServerEntry& entry) {
    // Only fields 2 through 9 are taken from the fresh entry; fields 0, 1 and any past 9 keep
    // their current values.
    for (int i = 2; i <= 9; ++i)
        entry.fields[static_cast<std::size_t>(i)] = fresh.fields[static_cast<std::size_t>(i)];
    entry.setTradingHours();
}

}  // namespace

bool CNetwork::applyRelogin(const std::string& reply, ServerEntry& entry,
                            LinkCredentials& credentials) {
    // Needs at least six '#' pieces: piece 1 gives the mark, piece 4 the login range and piece 5
    // the server entry, each with its label removed.
    const auto pieces = leadSplitTailDropped(afterAtSign(reply), "#");
    if (pieces.size() < 6) return false;
    const ServerEntry fresh = parseServerEntry(removeAll(pieces[5], "#markserver:"));
    // Fewer than 10 fields would leave adoptEntry reading past the fields it copies, so such an
    // entry is rejected.
    if (fresh.fieldCount < 10) return false;
    credentials.mark = removeAll(pieces[1], "#mark:");
    credentials.loginRange = removeAll(pieces[4], "#loginrange:");
    adoptEntry(fresh, entry);
    return true;
}

bool CNetwork::applyFreshLogin(const std::string& reply, ServerEntry& entry,
                               LinkCredentials& credentials) {
    const LoginReply parsed = parseLoginReply(reply, ReplyLink::Login);
    // A reply without a mark cannot log the link in, so nothing is taken from it.
    if (parsed.mark.empty()) return false;
    for (const ServerEntry& fresh : parsed.entries) {
        // The first entry with at least 10 fields and the same name and type as this link's is
        // taken; later matches are ignored.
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
