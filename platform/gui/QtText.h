#pragma once

#include <QString>
#include <string>
#include <string_view>

// GBK bytes held by the program, shown and edited by widgets.
namespace platform {

QString fromGbk(std::string_view gbk);
// Makes `shown` the text of `gbk`, reusing its storage for plain ASCII (prices and sizes, the
// texts that change many times a second); false when it already was.
bool assignFromGbk(QString& shown, std::string_view gbk);
std::string toGbk(const QString& text);

}  // namespace platform
