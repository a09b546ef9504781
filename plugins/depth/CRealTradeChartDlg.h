/*
 * Message-driven window class that holds the depth panel's state: level mode, stale flag, price
 * precision, a registered message id, the contract code, the latest levels and quote texts, and
 * the tick list. Hosts change that state only through onMessage with the Message values. The
 * paint, resize, mouse and key handlers read the same fields. Positions come from layoutNow, so
 * each paint follows the height and level mode of that moment.
 */
#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/depth/core/DepthRecords.h"
#include "plugins/depth/core/TickList.h"

#include <QImage>

// The depth and ticks panel: title, sell and buy levels (five or one), the quote block and the
// tick list, painted into an off-screen image. Messages are those of the exports (1026..1036).
class CRealTradeChartDlg : public platform::MsgWindow {
  public:
    // The values run one by one from 1025 to 1037, so a message id's place in this list fixes its
    // number.
    enum Message : unsigned {
        kCorner = 1025,
        kRepaint = 1026,
        kSetModeDirect = 1027,
        kSetMode = 1028,
        kSetLevels = 1029,
        kSetInfo = 1030,
        kRegister = 1031,
        kAddTick = 1032,
        kClearTicks = 1033,
        kClearSelection = 1034,
        kSetPrecision = 1035,
        kPreTranslate = 1036,
        kSetStale = 1037,  // wParam 1: the link feeding the panel is down
    };

    explicit CRealTradeChartDlg(QWidget* parent = nullptr);

    // For hosts and tests.
    bool fiveLevels() const { return fiveLevels_; }
    const depth::TickList& ticks() const { return ticks_; }
    const DepthLevels& levels() const { return levels_; }
    const DepthStockInfo& info() const { return info_; }
    const std::string& code() const { return code_; }
    int precision() const { return precision_; }
    bool stale() const { return stale_; }
    // Recomputed on each call, never cached. For example, height 600 in five-level mode gives (600
    // - 290 - 210) / 20 = 5 tick rows.
    depth::DepthLayout layoutNow() const { return depth::DepthLayout::of(height(), fiveLevels_); }

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void setMode(bool five);
    void setInfo(const DepthStockInfo& info);
    int rowAt(int y) const;
    QColor priceColour(const std::string& price) const;
    QString priceShown(const std::string& price) const;

    void paintLevels(QPainter& p, const depth::DepthLayout& layout);
    void paintQuoteBlock(QPainter& p, const depth::DepthLayout& layout);
    void paintTicks(QPainter& p, const depth::DepthLayout& layout);

    // Starts in one-level mode until a mode message arrives.
    bool fiveLevels_ = false;
    bool stale_ = false;
    // Digits used when prices are rounded for colouring and display; 5 until the host sends
    // kSetPrecision.
    int precision_ = 5;
    // Holds 0 until a message id is registered; dll_RealDepthRegistMsgID sends the id as
    // kRegister's wParam.
    unsigned cornerMessage_ = 0;
    std::string code_;
    DepthLevels levels_;
    DepthStockInfo info_;
    depth::TickList ticks_;
    bool cornerHover_ = false;
    bool cornerToggled_ = false;
};
