/*
 * Looks up, once per font, the glyph index and advance of each printable ASCII character, then
 * lays text out by summing advances with no shaping; layOut returns false wherever the table
 * cannot serve.
 */
#include "widgets/GlyphTable.h"

#include <QVector>

GlyphTable::GlyphTable(const QFont& font, int serial)
    : font_(font), serial_(serial), raw_(QRawFont::fromFont(font)) {
    if (!raw_.isValid()) return;
    QString printable;
    for (char16_t c = kFirst; c <= kLast; ++c) printable.append(QChar(c));
    const QList<quint32> glyphs = raw_.glyphIndexesForString(printable);
    // A mismatched lookup leaves every glyph 0, so each later layOut returns false.
    if (glyphs.size() != printable.size()) return;
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        glyphs_[static_cast<std::size_t>(i)] = glyphs[i];
        advances_[static_cast<std::size_t>(i)] = advances.value(i).x();
    }
    ascent_ = raw_.ascent();
    descent_ = raw_.descent();
}

bool GlyphTable::layOut(const QString& text, QGlyphRun& run, qreal& width) const {
    if (!raw_.isValid()) return false;
    QList<quint32> glyphs(text.size());
    QList<QPointF> positions(text.size());
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < kFirst || c > kLast) return false;
        const std::size_t at = c - kFirst;
        if (glyphs_[at] == 0) return false;  // not in this font: a fallback font shapes it
        glyphs[i] = glyphs_[at];
        // Each glyph sits at the running x on the baseline; e.g. "12" with advances 7 and 7 puts
        // glyphs at 0 and 7, width 14.
        positions[i] = QPointF(x, ascent_);
        x += advances_[at];
    }
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    width = x;
    return true;
}
