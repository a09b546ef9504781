/*
 * A change times out on the 11th tick but keeps its digest, so answered can still return it with a
 * success that comes late. answered clears the digest, so a repeated answer shows nothing.
 */
#include "client/ui/core/PasswordChangeWait.h"

namespace ui {

void PasswordChangeWait::sent(std::string digest) {
    digest_ = std::move(digest);
    waiting_ = true;
    ticks_ = 0;
}

bool PasswordChangeWait::tick() {
    if (!waiting_ || ++ticks_ <= kTimeOutTicks) return false;
    waiting_ = false;
    return true;
}

PasswordChangeWait::Outcome PasswordChangeWait::answered(const std::string& result) {
    waiting_ = false;
    if (digest_.empty()) return {};
    Outcome outcome;
    if (result == "1") {
        outcome = {"密码修改成功！", true, digest_};
    } else if (result == "-1") {
        outcome.text = "密码格式错误，密码修改失败！";
    } else if (result == "-2") {
        outcome.text = "原密码不正确，密码修改失败！";
    } else {
        outcome.text = "发生未知错误，密码修改失败！";
    }
    digest_.clear();
    return outcome;
}

}  // namespace ui
