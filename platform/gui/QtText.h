#pragma once

#include <QString>
#include <string>
#include <string_view>

// GBK bytes held by the program, shown and edited by widgets.
namespace platform {

// Prices and sizes are plain ASCII: they need no code page conversion.
inline bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

QString fromGbk(std::string_view gbk);
// Makes `shown` the text of `gbk`, reusing its storage for plain ASCII (prices and sizes, the
// texts that change many times a second); false when it already was.
bool assignFromGbk(QString& shown, std::string_view gbk);
std::string toGbk(const QString& text);

}  // namespace platform
