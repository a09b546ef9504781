/*
 * Draws a flat push button into an off-screen image and then copies that image onto the widget.
 * The image gets a frame, then the caption, then a hover outline. setStyle resets every frame
 * colour and the frame mode, and for style 0 it also resets the caption's look. The enter and
 * leave events flip the hover flag, and each of them asks for a repaint.
 */
#include "widgets/CLayerButton.h"

#include "platform/MessageBox.h"
#include "platform/gui/BackBuffer.h"
#include "platform/gui/Fonts.h"
#include "widgets/CHeaderCtrlEx.h"

#include <QPainter>
#include <QPainterPath>

// WA_Hover makes Qt send the enter and leave events that switch the hover outline on and off.
CLayerButton::CLayerButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    setText(caption);
    setAttribute(Qt::WA_Hover);
}

// Accepts 0 to 4. Any other value shows a message box, returns false and changes nothing.
bool CLayerButton::setStyle(int style) {
    if (style < 0 || style > 4) {
        platform::messageBox("Button初始化错识！");
        return false;
    }
    // Every accepted style puts the bevel frame, a one-pixel pen and all frame colours back to
    // their defaults, so earlier setFrameMode, setPenWidth and setBackground calls are lost.
    style_ = style;
    frameMode_ = 1;
    penWidth_ = 1;
    background_ = 0xF0F0F0;
    bevelFrame_ = 0x743C00, outerTopLeft_ = 0xA0A0A0, innerBottomRight_ = 0xA0A0A0;
    innerTopLeft_ = 0xE3E3E3, outerBottomRight_ = 0x7F7F7F;
    roundOuter_ = 0x703C00, roundInner_ = 0xFCFCFC, roundPressedInner_ = 0xA0A0A0,
    roundFocusedSecond_ = 0x251400;
    // Only style 0 also resets the text colour, the text format and the font. Without a stored
    // font, the painter's own font is used.
    if (style == 0) {
        textColour_ = 0x000000;
        textFormat_ = 21;
        font_.reset();
    }
    update();
    return true;
}

void CLayerButton::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void CLayerButton::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

// Fills the whole widget with the background, then draws one of three frames. Pressed is checked
// first, so a pressed button that has focus still gets the pressed frame.
void CLayerButton::drawBevel(QPainter& p, bool pressed, bool focused) const {
    const int w = width(), h = height();
    p.fillRect(rect(), platform::toQColor(background_));
    const auto line = [&](common::ColorRef c, int x1, int y1, int x2, int y2) {
        p.setPen(platform::toQColor(c));
        p.drawLine(x1, y1, x2, y2);
    };
    // Top and left edges of a rectangle in one colour, then right and bottom in the other.
    const auto edges = [&](int x1, int y1, int x2, int y2, common::ColorRef topLeft,
                           common::ColorRef bottomRight) {
        line(topLeft, x1, y1, x2, y1);
        line(topLeft, x1, y1, x1, y2);
        line(bottomRight, x2, y1, x2, y2);
        line(bottomRight, x1, y2, x2, y2);
    };
    if (pressed) {
        p.setPen(platform::toQColor(bevelFrame_));
        p.drawRect(0, 0, w - 1, h - 1);
        p.setPen(platform::toQColor(innerBottomRight_));
        p.drawRect(1, 1, w - 3, h - 3);
    } else if (focused) {
        p.setPen(platform::toQColor(bevelFrame_));
        p.drawRect(0, 0, w - 1, h - 1);
        line(bevelFrame_, w - 2, 0, w - 2, h - 1);
        line(bevelFrame_, 0, h - 2, w - 1, h - 2);
        edges(1, 1, w - 3, h - 3, outerTopLeft_, innerBottomRight_);
        line(innerTopLeft_, 2, 2, w - 4, 2);
        line(innerTopLeft_, 2, 2, 2, h - 4);
    } else {
        edges(0, 0, w - 1, h - 1, outerTopLeft_, outerBottomRight_);
        edges(1, 1, w - 2, h - 2, innerTopLeft_, innerBottomRight_);
    }
}

void CLayerButton::drawRounded(QPainter& p, bool pressed, bool focused) const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 2.5, 2.5);
    p.fillPath(shape, platform::toQColor(background_));
    // Pressed wins over focused, and focused wins over the normal colour.
    const common::ColorRef inner =
        pressed ? roundPressedInner_ : (focused ? roundFocusedSecond_ : roundInner_);
    p.setPen(QPen(platform::toQColor(roundOuter_), penWidth_));
    // The half-pixel inset puts a one-pixel pen on whole pixels instead of across two of them.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    p.setPen(QPen(platform::toQColor(inner), penWidth_));
    // The second outline sits one pen width inside the first, so thicker pens keep the two
    // outlines from overlapping.
    p.drawRoundedRect(QRectF(rect()).adjusted(penWidth_ + 0.5, penWidth_ + 0.5, -penWidth_ - 0.5,
                                              -penWidth_ - 0.5),
                      2.5, 2.5);
}

void CLayerButton::paintEvent(QPaintEvent*) {
    // Styles above 1 paint nothing at all, not even the background.
    if (style_ != 0) {
        if (style_ > 1) return;
    }
    // The image is cleared to transparent first; without this, a rounded frame's corners would
    // show stale pixels.
    QImage image = platform::backBuffer(*this, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);  // corners outside a rounded frame show the parent
    QPainter p(&image);
    const bool pressed = isDown();
    const bool focused = hasFocus();
    if (frameMode_ == 1)
        drawBevel(p, pressed, focused);
    else if (frameMode_ == 2)
        drawRounded(p, pressed, focused);
    if (font_) p.setFont(*font_);
    p.setPen(platform::toQColor(textColour_));
    // A pressed caption moves two pixels right and down. With a bevel frame this makes the button
    // look pushed in.
    const QRect area = rect().translated(pressed ? 2 : 0, pressed ? 2 : 0);
    p.drawText(area, static_cast<int>(alignmentOf(textFormat_)) | Qt::TextWordWrap, text());
    if (hover_) {
        const int x = 0, y = 0, r = width(), b = height();
        p.setPen(QPen(platform::toQColor(kHoverOutline), penWidth_));
        // Two octagons with cut corners, the second one pixel further in on each straight edge.
        // For a 100×30 button the first pass is (2,5) (5,2) (94,2) (97,6) (97,24) (94,27) (6,27)
        // (2,25) and back to (2,5).
        for (int inset = 0; inset < 2; ++inset) {
            const QPoint points[] = {
                {x + 2 + inset, y + 5}, {x + 5, y + 2 + inset}, {r - 6, y + 2 + inset},
                {r - 3 - inset, y + 6}, {r - 3 - inset, b - 6}, {r - 6, b - 3 - inset},
                {x + 6, b - 3 - inset}, {x + 2 + inset, b - 5}, {x + 2 + inset, y + 5}};
            p.drawPolyline(points, 9);
        }
    }
    p.end();
    // Only this single draw touches the widget itself, so a repaint never shows a half-drawn
    // frame.
    QPainter(this).drawImage(0, 0, image);
}
