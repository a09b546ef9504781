#include "client/net/CLoginProcess.h"

#include "client/net/Commands.h"
#include "client/net/TextSplit.h"
#include "common/Md5.h"

#include <thread>

namespace net {

CLoginProcess::CLoginProcess(SessionInfo& session, std::chrono::milliseconds sendDelay)
    : session_(session), sendDelay_(sendDelay), transport_(*this) {}

CLoginProcess::~CLoginProcess() {
    transport_.stop();
}

std::string CLoginProcess::message() const {
    std::lock_guard lock(mutex_);
    return message_;
}

int CLoginProcess::login(const std::string& host, std::uint16_t port, const std::string& user,
                         const std::string& password, const std::string& fixedId,
                         const std::string& fixedKey) {
    status_ = -1;
    closed_ = false;
    {
        std::lock_guard lock(mutex_);
        accumulator_.clear();
        message_.clear();
    }
    if (user.empty() || password.empty() || fixedId.empty() || fixedKey.empty()) return 1;
    if (!transport_.start(host, port, false)) return 2;
    session_.setLoginServer(host, port);
    const std::string digest = common::md5hex(password);
    session_.setUser(user, digest);
    const std::string command = commands::accountLogin(user, digest);
    std::this_thread::sleep_for(sendDelay_);
    return transport_.send(command.data(), command.size()) ? 0 : 3;
}

void CLoginProcess::onConnect(platform::TcpClient&) {
    status_ = 2;
}

void CLoginProcess::onReceive(platform::TcpClient&, const char* data, std::size_t length) {
    if (length == 0) {
        status_ = -1;
        return;
    }
    std::lock_guard lock(mutex_);
    accumulator_.append(data, length);
    if (contains(accumulator_, "loginresult@status:-1")) {
        accumulator_.clear();
        status_ = -2;
    } else if (!contains(accumulator_, "&#@")) {
        // The reply is not complete yet: wait for the rest rather than fail on a split read.
        if (accumulator_.size() > kMaxReply) {
            accumulator_.clear();
            status_ = -4;
        }
    } else {
        const std::string reply = std::move(accumulator_);
        accumulator_.clear();
        status_ = session_.parse(reply, message_);
    }
}

void CLoginProcess::onClose(platform::TcpClient& client) {
    client.stop();
    closed_ = true;
}

void CLoginProcess::onError(platform::TcpClient& client, platform::SocketOperation, int) {
    status_ = -1;
    client.stop();
    closed_ = true;
}

}  // namespace net
