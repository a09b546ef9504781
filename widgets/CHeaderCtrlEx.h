#pragma once

#include "common/ColorRef.h"

#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

// The text-format flags the settings take (combined with |), as the desktop platform numbers them.
enum TextFormat : int {
    kTextLeft = 0,
    kTextCentre = 1,
    kTextRight = 2,
    kTextVCentre = 4,
    kTextBottom = 8,
    kTextWordBreak = 16,
    kTextSingleLine = 32,
};
inline constexpr int kTextCentredLine = kTextCentre | kTextVCentre | kTextSingleLine;  // 37
inline constexpr int kTextRightLine = kTextRight | kTextVCentre | kTextSingleLine;     // 38

// The flat header of a CListCtrlEx: background, a line under it and between items, captions.
class CHeaderCtrlEx : public QWidget {
  public:
    explicit CHeaderCtrlEx(QWidget* parent = nullptr);

    struct Item {
        QString caption;
        int width;
    };
    void setItems(const std::vector<Item>* items) {
        items_ = items;
        update();
    }

    void setCustomHeight(bool on, int height);
    int headerHeight() const { return customHeight_ ? height_ : 25; }
    void setTextFormat(int format) {
        textFormat_ = format;
        update();
    }
    void setBackground(common::ColorRef c) {
        background_ = c;
        update();
    }
    void setLineColour(common::ColorRef c) {
        line_ = c;
        update();
    }
    void setTextColour(common::ColorRef c) {
        text_ = c;
        update();
    }
    void setHeaderFont(const QFont& font) {
        font_ = font;
        update();
    }
    QFont headerFont() const { return font_.value_or(font()); }
    void setOffset(int x) {
        offset_ = x;
        update();
    }
    // A small triangle beside the caption of the column a list is sorted by (-1: none).
    void setSortMark(int column, bool descending);
    int columnAt(int x) const;
    // Called with the column under a left click.
    std::function<void(int)> onClicked;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void drawSortMark(QPainter& p, const QRect& cell, const QString& caption) const;

    const std::vector<Item>* items_ = nullptr;
    bool customHeight_ = true;
    int height_ = 25;
    int textFormat_ = kTextCentredLine;
    common::ColorRef background_ = 0x000000;
    common::ColorRef line_ = 0x646464;
    common::ColorRef text_ = 0x00FFFF;
    std::optional<QFont> font_;
    int offset_ = 0;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
};

// Text-format flags as Qt alignment.
Qt::Alignment alignmentOf(int format);
