/*
 * Writes the user file through an atomic replace, with every byte of each line rotated one bit;
 * unscramble rotates right and so undoes scramble.
 */
#include "client/net/UserFile.h"

#include "platform/AtomicFile.h"

#include "common/TextCodec.h"

#include <fstream>

namespace net {

std::string scramble(std::string bytes) {
    for (char& c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Rotates left by one bit: 0x41 becomes 0x82 and 0x80 becomes 0x01, the high bit wrapping
        // round to bit 0.
        c = static_cast<char>(static_cast<unsigned char>((b << 1) | (b >> 7)));
    }
    return bytes;
}

std::string unscramble(std::string bytes) {
    for (char& c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(static_cast<unsigned char>((b >> 1) | (b << 7)));
    }
    return bytes;
}

bool writeUserFile(const std::string& path, const std::string& user, const std::string& lineName,
                   const std::string& address) {
    return platform::replaceFileAtomically(
        path, scramble(common::gbk("用户名:") + user) + '\n' +
                  scramble(common::gbk("服务器地址:") + lineName + "(" + address + ")\n"));
}

}  // namespace net
