/*
 * Declares the button, its look settings and the colours its frames use. Each public setter stores
 * its value and asks for a repaint. Nothing is drawn until paintEvent runs.
 */
#pragma once

#include "common/ColorRef.h"
#include "widgets/CHeaderCtrlEx.h"

#include <QAbstractButton>
#include <optional>

// A flat button drawn off-screen: a square bevel (frame mode 1), a rounded frame (mode 2) or text
// only (other modes), with a hover outline.
class CLayerButton : public QAbstractButton {
  public:
    // The caption becomes the button's text.
    explicit CLayerButton(const QString& caption = {}, QWidget* parent = nullptr);

    // 0 layered (the only style drawn), 1 two texts; 2 to 4 draw nothing; others are refused.
    bool setStyle(int style);
    // 1 draws the bevel, 2 the rounded frame, and any other value draws no frame.
    void setFrameMode(int mode) {
        frameMode_ = mode;
        update();
    }
    void setBackground(common::ColorRef c) {
        background_ = c;
        update();
    }
    void setTextFormat(int format) {
        textFormat_ = format;
        update();
    }
    void setPenWidth(int width) {
        penWidth_ = width;
        update();
    }
    void setTextColour(common::ColorRef c) {
        textColour_ = c;
        update();
    }
    common::ColorRef textColour() const { return textColour_; }
    void setButtonFont(const QFont& font) {
        font_ = font;
        update();
    }
    bool hovered() const { return hover_; }

    static constexpr common::ColorRef kHoverOutline = 0x7DD3FD;

  protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    void drawBevel(QPainter& p, bool pressed, bool focused) const;
    void drawRounded(QPainter& p, bool pressed, bool focused) const;

    // Values above 1 make paintEvent return before drawing anything.
    int style_ = 0;
    int frameMode_ = 1;
    common::ColorRef background_ = 0xF0F0F0;
    // Turned into a Qt alignment by alignmentOf when the caption is drawn. Word wrap is always
    // added on top of it.
    int textFormat_ = kTextCentre | kTextVCentre | kTextWordBreak;
    int penWidth_ = 1;
    common::ColorRef textColour_ = 0x000000;
    // Empty means the painter's default font.
    std::optional<QFont> font_;
    common::ColorRef bevelFrame_ = 0x743C00, outerTopLeft_ = 0xA0A0A0, innerBottomRight_ = 0xA0A0A0,
                     innerTopLeft_ = 0xE3E3E3, outerBottomRight_ = 0x7F7F7F;
    common::ColorRef roundOuter_ = 0x703C00, roundInner_ = 0xFCFCFC, roundPressedInner_ = 0xA0A0A0,
                     roundFocusedSecond_ = 0x251400;
    // Set by the enter event and cleared by the leave event. While it is set, two cut-corner
    // outlines are drawn on top.
    bool hover_ = false;
};
