#pragma once

#include <optional>
#include <string>

// "usrcfg.ini" in the user folder: the last user name and server line, every byte rotated left by
// one bit so that it does not read as plain text.
namespace net {

std::string scramble(std::string bytes);
std::string unscramble(std::string bytes);

// Line 1 "用户名:" + user (scrambled) then a plain "\n"; line 2 "服务器地址:" + name + "(" +
// address + ")" + "\n", all scrambled. Texts are GBK; returns false when the file cannot be
// written.
bool writeUserFile(const std::string& path, const std::string& user, const std::string& lineName,
                   const std::string& address);

}  // namespace net
