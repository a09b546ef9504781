/*
 * Gives a line edit its own colours, alignment and border. The colour, alignment and transparency
 * setters store the new value and go through applyColours, which rebuilds the palette. The border
 * is painted by paintEvent after the line edit's own drawing, so it lies on top of it.
 */
#include "widgets/CEditEx.h"

#include "platform/gui/Fonts.h"
#include "widgets/CHeaderCtrlEx.h"

#include <QProxyStyle>

namespace {

// The application's look, but "*" as the password character.
class StarMaskStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

CEditEx::CEditEx(QWidget* parent) : QLineEdit(parent) {
    // The style is owned through its parent link and deleted with the edit. The native frame is
    // switched off because border_ paints the border instead.
    auto* style = new StarMaskStyle;
    style->setParent(this);  // the edit owns its style
    setStyle(style);
    setFrame(false);
    border_.apply(*this);
    applyColours();
}

void CEditEx::applyColours() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, platform::toQColor(text_));
    // Transparency takes precedence over the background colour, which stays stored for when
    // transparency is switched off.
    palette.setColor(QPalette::Base,
                     transparent_ ? QColor(Qt::transparent) : platform::toQColor(background_));
    setPalette(palette);
    setAlignment(alignmentOf(alignment_));
    update();
}

common::ColorRef CEditEx::setTextColour(common::ColorRef c) {
    std::swap(text_, c);
    applyColours();
    return c;
}

common::ColorRef CEditEx::setBorderColour(common::ColorRef c) {
    // Only a repaint is needed, because painting reads the colour each time. A width change, by
    // contrast, also re-applies the border to the widget.
    std::swap(border_.colour, c);
    update();
    return c;
}

int CEditEx::setTextAlignment(int flags) {
    std::swap(alignment_, flags);
    applyColours();
    return flags;
}

int CEditEx::setBorderWidth(int width) {
    std::swap(border_.width, width);
    border_.apply(*this);
    update();
    return width;
}

bool CEditEx::setTransparentBackground(bool transparent) {
    std::swap(transparent_, transparent);
    applyColours();
    return transparent;
}

common::ColorRef CEditEx::setBackgroundColour(common::ColorRef c) {
    std::swap(background_, c);
    applyColours();
    return c;
}

void CEditEx::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    border_.paint(*this);
}
