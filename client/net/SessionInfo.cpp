/*
 * Holds the login credentials, server address, login reply fields, server lists and account mode
 * behind one mutex. Every accessor locks it and returns a copy, so any thread may read. parse
 * refills the reply fields and the four server lists from a login reply.
 */
#include "client/net/SessionInfo.h"

#include "client/net/TextSplit.h"

namespace net {

void SessionInfo::setUser(const std::string& user, const std::string& passwordDigest) {
    std::lock_guard lock(mutex_);
    user_ = user;
    passwordDigest_ = passwordDigest;
}

std::string SessionInfo::user() const {
    std::lock_guard lock(mutex_);
    return user_;
}

std::string SessionInfo::passwordDigest() const {
    std::lock_guard lock(mutex_);
    return passwordDigest_;
}

void SessionInfo::setLoginServer(const std::string& host, std::uint16_t port) {
    std::lock_guard lock(mutex_);
    loginHost_ = host;
    loginPort_ = port;
}

std::string SessionInfo::loginHost() const {
    std::lock_guard lock(mutex_);
    return loginHost_;
}

std::uint16_t SessionInfo::loginPort() const {
    std::lock_guard lock(mutex_);
    return loginPort_;
}

// Lists and message are cleared first, so a failed parse never leaves servers from an earlier
// login. The mark, code, trademark and range fields keep their old values on failure.
int SessionInfo::parse(const std::string& reply, std::string& message) {
    std::lock_guard lock(mutex_);
    for (auto& list : lists_) list.clear();
    message.clear();
    if (contains(reply, "loginresult@status:1")) {
        const LoginReply parsed = parseLoginReply(reply, ReplyLink::Login);
        mark_ = parsed.mark;
        code_ = parsed.code;
        trademark_ = parsed.trademark;
        loginRange_ = parsed.loginRange;
        serverListText_ = parsed.serverListText;
        for (const ServerEntry& entry : parsed.entries) {
            const std::string& type = entry.type();
            // A type must be a single character from '1' to '4'; '3', for example, goes to
            // lists_[2]. One bad entry clears every list, including those already filled by
            // earlier entries, and returns -4 with a failure text.
            if (type.size() != 1 || type[0] < '1' || type[0] > '4') {
                for (auto& list : lists_) list.clear();
                message = "服务器数据错误！";
                return -4;
            }
            lists_[static_cast<std::size_t>(type[0] - '1')].push_back(entry);
        }
        // Success needs at least one server in some list; an empty set of entries is treated as
        // bad data.
        for (const auto& list : lists_)
            if (!list.empty()) return 1;
        message = "程序错误！";
        return -4;
    }
    if (contains(reply, "loginresult@status:-1")) {
        message = "用户名或密码错误，请重新输入!";
        return -2;
    }
    // A terminated reply with neither status is not a login: taking it as one would leave the
    // session without servers.
    message = "服务器数据错误！";
    return -4;
}

std::string SessionInfo::mark() const {
    std::lock_guard lock(mutex_);
    return mark_;
}
std::string SessionInfo::code() const {
    std::lock_guard lock(mutex_);
    return code_;
}
std::string SessionInfo::trademark() const {
    std::lock_guard lock(mutex_);
    return trademark_;
}
std::string SessionInfo::loginRange() const {
    std::lock_guard lock(mutex_);
    return loginRange_;
}

std::vector<ServerEntry> SessionInfo::servers(LinkType type) const {
    std::lock_guard lock(mutex_);
    // The index is the type's integer value minus one, so the type must convert to 1 through 4.
    return lists_[static_cast<std::size_t>(static_cast<int>(type) - 1)];
}

int SessionInfo::accountMode() const {
    std::lock_guard lock(mutex_);
    return accountMode_;
}

// The mode is stored as given, without any range check.
void SessionInfo::setAccountMode(int mode) {
    std::lock_guard lock(mutex_);
    accountMode_ = mode;
}

}  // namespace net
