/*
 * Filters key and mouse events of the chart windows given to watch. F7 steps the candle indicator.
 * A right press and release close together open a popup menu, built fresh from the Host's current
 * view, period and indicator. Every choice made in the menu goes back through the Host, either as
 * a toolbar message or through setIndicator.
 */
#include "client/ui/ChartMenu.h"

#include "client/ui/core/ChartViews.h"
#include "client/ui/core/MainWindowMessages.h"
#include "plugins/candles/core/Indicators.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr const char* kPeriodNames[] = {"日线",   "1分钟",  "3分钟", "5分钟",
                                        "15分钟", "30分钟", "60分钟"};
constexpr const char* kIndicatorNames[candles::kIndicatorCount] = {"MACD", "KDJ", "RSI", "BOLL"};
constexpr int kMostDrag = 5;  // pixels: more is a range chosen, not a click

}  // namespace

ChartMenu::ChartMenu(Host host) : host_(std::move(host)) {}

void ChartMenu::watch(QWidget* chart) {
    if (chart != nullptr) chart->installEventFilter(this);
}

QMenu* ChartMenu::build(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    const bool candles = host_.view() == ui::kCandleView;
    // Seven periods: period i sends kToolbarDaily + i, and it is checked only in the candle view
    // when the shown period equals kToolbarPeriods[i].
    for (int i = 0; i < 7; ++i) {
        QAction* action = menu->addAction(QString::fromUtf8(kPeriodNames[i]));
        action->setCheckable(true);
        action->setChecked(candles && host_.period() == ui::kToolbarPeriods[i]);
        const unsigned message = ui::kToolbarDaily + static_cast<unsigned>(i);
        // The menu is the connection's context, so the connection ends when the menu is deleted.
        QObject::connect(action, &QAction::triggered, menu,
                         [this, message] { host_.send(message); });
    }
    menu->addSeparator();
    QAction* trend = menu->addAction(QStringLiteral("分时图"));
    trend->setCheckable(true);
    trend->setChecked(host_.view() == ui::kTrendView);
    QObject::connect(trend, &QAction::triggered, menu, [this] { host_.send(ui::kToolbarTrend); });
    // The indicator submenu is offered only in the candle view.
    if (candles) {
        QMenu* indicators = menu->addMenu(QStringLiteral("指标 (F7)"));
        for (int i = 0; i < candles::kIndicatorCount; ++i) {
            QAction* action = indicators->addAction(QString::fromLatin1(kIndicatorNames[i]));
            action->setCheckable(true);
            action->setChecked(host_.indicator() == i);
            QObject::connect(action, &QAction::triggered, menu,
                             [this, i] { host_.setIndicator(i); });
        }
    }
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("返回报价 (Esc)")), &QAction::triggered, menu,
                     [this] { host_.send(ui::kToolbarBoard); });
    return menu;
}

// The chart sees its own release first (it ends a range choice there); the menu opens after.
bool ChartMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F7 &&
        host_.view() == ui::kCandleView) {
        // Wraps around, so with four indicators 3 steps to 0; the key is consumed.
        host_.setIndicator((host_.indicator() + 1) % candles::kIndicatorCount);
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton) return false;
    const QPoint at = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        // The press only records its position and still reaches the chart.
        pressedAt_ = at;
        return false;
    }
    // A release more than five pixels (Manhattan) from the press counts as a range choice: a press
    // at (100,50) and a release at (104,52) measure 6 and open nothing, while 3 would open the
    // menu.
    if ((at - pressedAt_).manhattanLength() > kMostDrag) return false;
    auto* chart = static_cast<QWidget*>(watched);
    const QPoint global = chart->mapToGlobal(at);
    // A zero-delay post lets the chart finish the release first. With the chart as context, the
    // popup is dropped if the chart is gone, and the menu deletes itself on close.
    QTimer::singleShot(0, chart, [this, chart, global] {
        QMenu* menu = build(chart);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(global);
    });
    return false;
}
