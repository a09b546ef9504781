#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QMenu;

// The charts' right-click menu: the candle periods, the trend and the way back to the board, as
// the toolbar offers them. A right click without a drag opens it (a drag across the candles
// chooses a range, whose own menu has 区间放大 and 区间统计); each item sends the toolbar's
// message.
class ChartMenu : public QObject {
  public:
    // `send` takes a toolbar message; `period` tells the candle period shown (to check it).
    ChartMenu(std::function<void(unsigned)> send, std::function<int()> period,
              std::function<int()> view);
    // Watches a chart window's right clicks.
    void watch(QWidget* chart);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMenu* build(QWidget* parent) const;  // the menu as it opens now, owned by `parent`

    std::function<void(unsigned)> send_;
    std::function<int()> period_;
    std::function<int()> view_;
    QPoint pressedAt_;
};
