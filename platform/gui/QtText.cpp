#include "platform/gui/QtText.h"

#include "common/TextCodec.h"

#include <algorithm>

namespace platform {

QString fromGbk(std::string_view gbk) {
    // Prices and sizes are plain ASCII: no code page conversion needed.
    const bool ascii = std::all_of(gbk.begin(), gbk.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    return QString::fromStdString(common::gbkToUtf8(gbk));
}

std::string toGbk(const QString& text) {
    return common::utf8ToGbk(text.toStdString());
}

}  // namespace platform
