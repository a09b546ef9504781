#pragma once

#include <QString>
#include <string>
#include <string_view>

// GBK bytes held by the program, shown and edited by widgets.
namespace platform {

QString fromGbk(std::string_view gbk);
std::string toGbk(const QString& text);

}  // namespace platform
