/*
 * Runs one account-login attempt over a TcpClient. login() resets the result, checks its inputs,
 * connects, records the server and the user with the password's MD5 hex digest in the session,
 * waits sendDelay_ and sends the account-login command. The transport callbacks then move status_
 * on the network thread: onReceive gathers reply bytes under mutex_ until a refusal marker or the
 * "&#@" end appears, and hands a complete reply to SessionInfo::parse, which sets the status and
 * the message. Callers poll status(), message() and closed().
 */
#include "client/net/CLoginProcess.h"

#include "client/net/Commands.h"
#include "client/net/TextSplit.h"
#include "common/Md5.h"
#include "common/TextCodec.h"

#include <thread>

namespace net {
namespace {

// The reason a server gives with a refusal that is not about the credentials
// ("loginresult@status:-1#mg:" reason "#"), as UTF-8; empty when it gives none.
std::string refusalReason(const std::string& reply) {
    // The reason runs from just after this key to the next '#': "loginresult@status:-1#mg:busy#"
    // yields "busy", converted from GBK to UTF-8.
    constexpr std::string_view kKey = "loginresult@status:-1#mg:";
    constexpr std::size_t kLongest = 256;
    const std::size_t at = reply.find(kKey);
    if (at == std::string::npos) return {};
    const std::size_t start = at + kKey.size();
    const std::size_t end = reply.find('#', start);
    // No closing '#' yet, or a reason over 256 bytes, gives an empty reason rather than a cut or
    // oversized text.
    if (end == std::string::npos || end - start > kLongest) return {};
    return common::gbkToUtf8(std::string_view(reply).substr(start, end - start));
}

}  // namespace

CLoginProcess::CLoginProcess(SessionInfo& session, std::chrono::milliseconds sendDelay)
    : session_(session), sendDelay_(sendDelay), transport_(*this) {}

CLoginProcess::~CLoginProcess() {
    // Stops the transport while every member its callbacks touch still exists.
    transport_.stop();
}

std::string CLoginProcess::message() const {
    std::lock_guard lock(mutex_);
    return message_;
}

int CLoginProcess::login(const std::string& host, std::uint16_t port, const std::string& user,
                         const std::string& password, const std::string& fixedId,
                         const std::string& fixedKey) {
    // Reset before anything else so a poll never sees the result of an earlier attempt.
    status_ = -1;
    closed_ = false;
    {
        std::lock_guard lock(mutex_);
        accumulator_.clear();
        message_.clear();
    }
    if (user.empty() || password.empty() || fixedId.empty() || fixedKey.empty()) return 1;
    // A failed start returns before the session is changed.
    if (!transport_.start(host, port, false)) return 2;
    session_.setLoginServer(host, port);
    const std::string digest = common::md5hex(password);
    session_.setUser(user, digest);
    const std::string command = commands::accountLogin(user, digest);
    // Blocks the calling thread for sendDelay_ (1000 ms by default) between connecting and
    // sending.
    std::this_thread::sleep_for(sendDelay_);
    return transport_.send(command.data(), command.size()) ? 0 : 3;
}

void CLoginProcess::onConnect(platform::TcpClient&) {
    status_ = 2;
}

void CLoginProcess::onReceive(platform::TcpClient&, const char* data, std::size_t length) {
    // A zero-length read counts as a network error.
    if (length == 0) {
        status_ = -1;
        return;
    }
    std::lock_guard lock(mutex_);
    accumulator_.append(data, length);
    // The refusal marker is checked first, on all bytes so far, so it wins even when the "&#@" end
    // is also present.
    if (contains(accumulator_, "loginresult@status:-1")) {
        message_ = refusalReason(accumulator_);
        accumulator_.clear();
        status_ = -2;
    } else if (!contains(accumulator_, "&#@")) {
        // The reply is not complete yet: wait for the rest rather than fail on a split read.
        if (accumulator_.size() > kMaxReply) {
            accumulator_.clear();
            // Over 1 MiB with no end marker, the bytes are dropped and the reply counts as bad.
            status_ = -4;
        }
    } else {
        // A moved-from string is left in an unspecified state, so it is cleared for the next
        // reply.
        const std::string reply = std::move(accumulator_);
        accumulator_.clear();
        // Still under mutex_, so message() cannot read message_ while parse fills it.
        status_ = session_.parse(reply, message_);
    }
}

void CLoginProcess::onClose(platform::TcpClient& client) {
    client.stop();
    // The status is left as it was, so a refused or accepted result survives the close.
    closed_ = true;
}

void CLoginProcess::onError(platform::TcpClient& client, platform::SocketOperation, int) {
    status_ = -1;
    client.stop();
    closed_ = true;
}

}  // namespace net
