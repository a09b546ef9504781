#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QMenu;

// The charts' right-click menu: the candle periods, the trend, the candles' indicator and the way
// back to the board. A right click without a drag opens it (a drag across the candles chooses a
// range, whose own menu has 区间放大 and 区间统计); F7 on the candles steps to the next indicator.
class ChartMenu : public QObject {
  public:
    // What the menu reads and does: `send` takes a toolbar message.
    struct Host {
        std::function<void(unsigned)> send;
        std::function<int()> period;  // the candle period shown (to check it)
        std::function<int()> view;
        std::function<int()> indicator;  // 0 MACD, 1 KDJ, 2 RSI, 3 BOLL
        std::function<void(int)> setIndicator;
    };
    explicit ChartMenu(Host host);
    // Watches a chart window's right clicks and keys.
    void watch(QWidget* chart);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMenu* build(QWidget* parent) const;  // the menu as it opens now, owned by `parent`

    Host host_;
    QPoint pressedAt_;
};
