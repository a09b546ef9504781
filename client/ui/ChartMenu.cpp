#include "client/ui/ChartMenu.h"

#include "client/ui/core/ChartViews.h"
#include "client/ui/core/MainWindowMessages.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr const char* kPeriodNames[] = {"日线",   "1分钟",  "3分钟", "5分钟",
                                        "15分钟", "30分钟", "60分钟"};
constexpr int kMostDrag = 5;  // pixels: more is a range chosen, not a click

}  // namespace

ChartMenu::ChartMenu(std::function<void(unsigned)> send, std::function<int()> period,
                     std::function<int()> view)
    : send_(std::move(send)), period_(std::move(period)), view_(std::move(view)) {}

void ChartMenu::watch(QWidget* chart) {
    if (chart != nullptr) chart->installEventFilter(this);
}

QMenu* ChartMenu::build(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    const bool candles = view_() == ui::kCandleView;
    for (int i = 0; i < 7; ++i) {
        QAction* action = menu->addAction(QString::fromUtf8(kPeriodNames[i]));
        action->setCheckable(true);
        action->setChecked(candles && period_() == ui::kToolbarPeriods[i]);
        const unsigned message = ui::kToolbarDaily + static_cast<unsigned>(i);
        QObject::connect(action, &QAction::triggered, menu, [this, message] { send_(message); });
    }
    menu->addSeparator();
    QAction* trend = menu->addAction(QStringLiteral("分时图"));
    trend->setCheckable(true);
    trend->setChecked(view_() == ui::kTrendView);
    QObject::connect(trend, &QAction::triggered, menu, [this] { send_(ui::kToolbarTrend); });
    if (candles) {
        QAction* macd = menu->addAction(QStringLiteral("指标: MACD"));
        macd->setCheckable(true);
        macd->setChecked(true);
        macd->setEnabled(false);
    }
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("返回报价 (Esc)")), &QAction::triggered, menu,
                     [this] { send_(ui::kToolbarBoard); });
    return menu;
}

// The chart sees its own release first (it ends a range choice there); the menu opens after.
bool ChartMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton) return false;
    const QPoint at = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        pressedAt_ = at;
        return false;
    }
    if ((at - pressedAt_).manhattanLength() > kMostDrag) return false;
    auto* chart = static_cast<QWidget*>(watched);
    const QPoint global = chart->mapToGlobal(at);
    QTimer::singleShot(0, chart, [this, chart, global] {
        QMenu* menu = build(chart);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(global);
    });
    return false;
}
