#pragma once

#include "common/ColorRef.h"

#include <QFont>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// A flat tab control: a strip of tabs along the top and the page area below, where the selected
// tab's page is shown. Paint looks 0, 1 and 2 draw the strip; any other look draws nothing.
class CTabCtrlEx : public QWidget {
  public:
    explicit CTabCtrlEx(QWidget* parent = nullptr);

    void setTabFont(const QFont& font) {
        font_ = font;
        update();
    }
    void setNormalTextColour(common::ColorRef c) {
        normalText_ = c;
        update();
    }
    void setSelectedTextColour(common::ColorRef c) {
        selectedText_ = c;
        update();
    }
    void setNormalFill(common::ColorRef c) {
        normalFill_ = c;
        update();
    }
    void setSelectedFill(common::ColorRef c) {
        selectedFill_ = c;
        update();
    }
    // Looks 0 and 2: the lower part of the selected and hovered tab in look 2.
    void setLowerSelectedFill(common::ColorRef c) {
        lowerSelectedFill_ = c;
        update();
    }
    void setBackground(common::ColorRef c) {
        background_ = c;
        update();
    }
    void setFrameColour(common::ColorRef c) {
        frame_ = c;
        update();
    }
    void setTextFormat(int format) {
        textFormat_ = format;
        update();
    }
    void setPaintLook(int look) {
        look_ = look;
        update();
    }
    void setMinimumTabWidth(int width) {
        minTabWidth_ = width;
        update();
    }
    // The main window's copy fills its whole area black whatever the look.
    void setEraseBlack(bool on) { eraseBlack_ = on; }

    void insertTab(int index, const QString& caption, QWidget* page);
    void removeTab(int index);
    int count() const { return static_cast<int>(tabs_.size()); }
    QString caption(int index) const { return tabs_[static_cast<size_t>(index)].caption; }
    QWidget* page(int index) const { return tabs_[static_cast<size_t>(index)].page; }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    QRect pageArea() const;
    QRect tabRect(int index) const;
    // Where the pages sit inside the control: below the tab strip unless set.
    void setPageMargins(const QMargins& margins);
    std::function<void(int)> onCurrentChanged;

    static constexpr int kStripHeight = 25;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;
    // The mouse entering a page has left the strip: the control itself is told nothing then.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Tab {
        QString caption;
        QWidget* page;
    };
    int tabAt(const QPoint& point) const;
    QRect frameArea() const;
    void setHovered(int index);
    void paintFlatLook(QPainter& p);
    void paintRoundedLook(QPainter& p);
    void paintCaption(QPainter& p, int index, bool raised);

    std::vector<Tab> tabs_;
    int current_ = -1;
    int hovered_ = -1;
    int look_ = 1;
    common::ColorRef normalText_ = 0x000000, selectedText_ = 0x000000;
    common::ColorRef selectedFill_ = 0x969696, normalFill_ = 0xD7D7D7, background_ = 0xD7D7D7,
                     frame_ = 0xC0C0C0, lowerSelectedFill_ = 0x969696;
    int textFormat_ = 0;
    int minTabWidth_ = 60;
    bool eraseBlack_ = false;
    std::optional<QFont> font_;
    QMargins pageMargins_{0, kStripHeight, 0, 0};
};
