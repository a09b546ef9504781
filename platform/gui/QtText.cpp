/*
 * Converts between the program's GBK bytes and QString. Pure ASCII takes a short path: it skips
 * the code page conversion and reuses the QString's storage.
 */
#include "platform/gui/QtText.h"

#include "common/TextCodec.h"

#include <algorithm>

namespace platform {
QString fromGbk(std::string_view gbk) {
    if (isAscii(gbk)) return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    return QString::fromStdString(common::gbkToUtf8(gbk));
}

bool assignFromGbk(QString& shown, std::string_view gbk) {
    if (!isAscii(gbk)) {
        QString text = fromGbk(gbk);
        // A non-ASCII text is converted in full and compared; false reports that it was already
        // shown.
        if (text == shown) return false;
        shown = std::move(text);
        return true;
    }
    const auto size = static_cast<qsizetype>(gbk.size());
    // ASCII bytes equal their UTF-16 units, so a byte-wise compare tells whether the shown text
    // already matches without building a new string.
    if (shown.size() == size &&
        std::equal(gbk.begin(), gbk.end(), shown.cbegin(),
                   [](char c, QChar q) { return q.unicode() == static_cast<char16_t>(c); }))
        return false;
    shown.resize(size);
    QChar* out = shown.data();
    for (qsizetype i = 0; i < size; ++i) out[i] = QLatin1Char(gbk[static_cast<size_t>(i)]);
    return true;
}

std::string toGbk(const QString& text) {
    return common::utf8ToGbk(text.toStdString());
}

}  // namespace platform
