#include "platform/gui/QtText.h"

#include "common/TextCodec.h"

namespace platform {

QString fromGbk(std::string_view gbk) { return QString::fromStdString(common::gbkToUtf8(gbk)); }

std::string toGbk(const QString& text) { return common::utf8ToGbk(text.toStdString()); }

}  // namespace platform
