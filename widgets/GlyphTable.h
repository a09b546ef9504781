#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>

#include <array>

// The glyphs and advances of printable ASCII in one font, looked up once: numbers and codes are
// then laid out by table, without shaping, which is most of the cost of drawing a changed price.
class GlyphTable {
  public:
    GlyphTable(const QFont& font, int serial);

    const QFont& font() const { return font_; }
    // Tells tables apart, also a table made later at the address of one let go.
    int serial() const { return serial_; }
    // Ascent plus descent: the height of a line of text.
    qreal lineHeight() const { return ascent_ + descent_; }
    // Lays `text` out from x = 0 with its baseline at the ascent. False when a character is not
    // printable ASCII or the font has no glyph of its own for it; the caller shapes the text then.
    bool layOut(const QString& text, QGlyphRun& run, qreal& width) const;

  private:
    static constexpr char16_t kFirst = 0x20;
    static constexpr char16_t kLast = 0x7E;
    QFont font_;
    int serial_;
    QRawFont raw_;
    std::array<quint32, kLast - kFirst + 1> glyphs_{};
    std::array<qreal, kLast - kFirst + 1> advances_{};
    qreal ascent_ = 0;
    qreal descent_ = 0;
};
