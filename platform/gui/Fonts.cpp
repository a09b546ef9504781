#include "platform/gui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace platform {
namespace {

const QString kCjkFamily = QStringLiteral("WenQuanYi Zen Hei");

QStringList installedOf(const QStringList& wanted) {
    const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString& name : wanted)
        if (families.contains(name, Qt::CaseInsensitive)) found << name;
    if (found.isEmpty()) found << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return found;
}

}  // namespace

void installFontSubstitutions() {
    const QStringList cjk = installedOf(
        {kCjkFamily, QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("Noto Sans CJK SC")});
    // Liberation Sans has Arial's widths: texts the layouts size for Arial fit their boxes.
    const QStringList arial =
        installedOf({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), kCjkFamily});
    const QStringList latin = installedOf({QStringLiteral("DejaVu Sans"), kCjkFamily});
    QFont::insertSubstitutions(QStringLiteral("宋体"), cjk);
    // Reports in 新宋体 pad their columns by byte count (a Chinese character two, a Latin one):
    // they need a face whose Latin characters are half a Chinese one wide.
    const QStringList fixedCjk = installedOf({QStringLiteral("WenQuanYi Zen Hei Mono"),
                                              QStringLiteral("Noto Sans Mono CJK SC"), kCjkFamily});
    QFont::insertSubstitutions(QStringLiteral("新宋体"), fixedCjk);
    QFont::insertSubstitutions(QStringLiteral("System"), cjk);
    QFont::insertSubstitutions(QStringLiteral("Arial"), arial + cjk);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), latin + cjk);
}

QFont desktopFont(const QString& family, int size, bool bold) {
    QFont font(family);
    if (size < 0)
        font.setPixelSize(-size);
    else if (size > 0)
        font.setPointSize(size);
    font.setBold(bold);
    return font;
}

void drawTextFitted(QPainter& painter, const QRect& box, int flags, const QString& text) {
    const QFont font = painter.font();
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    if (wide > box.width() && font.pixelSize() > 0) {
        QFont smaller = font;
        smaller.setPixelSize(std::max(8, font.pixelSize() * box.width() / wide));
        painter.setFont(smaller);
    }
    painter.drawText(box, flags, text);
    painter.setFont(font);
}

}  // namespace platform
