/*
 * Lays out a chart plug-in window beside a depth panel created through the depth plug-in's dll_
 * calls, and passes the depth calls on to that panel. attachChart must run first: until then
 * layoutPane does nothing, and both the key filter and the failure notice exist only after it.
 * Keys pressed on the chart or the panel are turned into desktop key codes. They are then split
 * between the subclass's consumes and chartKey and the panel's own message handling.
 */
#include "client/ui/ChartPaneDlg.h"

#include "client/ui/core/ChartFeeds.h"
#include "platform/gui/DesktopKeys.h"
#include "plugins/depth/Depthix.h"

#include <QKeyEvent>
#include <QLabel>

ChartPaneDlg::ChartPaneDlg(platform::MessageSink& mainWindow, QWidget* parent)
    : platform::MsgWindow(parent), main_(mainWindow) {
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

void ChartPaneDlg::attachChart(QWidget* chart) {
    chart_ = chart;
    chart_->setFocusPolicy(Qt::StrongFocus);
    chart_->installEventFilter(this);
    depth_ = dll_ShowRealDepthDlg(this, "sssss");
    depth_->installEventFilter(this);
    // The panel starts with empty levels, mode 0 and empty stock info until real data arrives.
    dll_RealDepthUpdateSellBuyParam(depth_, ui::emptyDepthLevels());
    dll_RealDepthSetSellBuyInfoMode(depth_, 0);
    dll_RealDepthUpdateStockInfo(depth_, ui::emptyStockInfo());
    failure_ = new QLabel(QStringLiteral("历史数据加载失败，点击工具栏 ⟳ 重新加载"), this);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setStyleSheet(QStringLiteral(
        "color: rgb(255, 60, 57); background: black; border: 1px solid rgb(190, 20, 10);"
        "padding: 6px;"));
    // The failure notice starts hidden; showHistoryFailed shows it and raises it above the chart.
    failure_->hide();
    layoutPane();
}

void ChartPaneDlg::setStale(bool stale) {
    if (depth_) dll_RealDepthSetStale(depth_, stale);
}

void ChartPaneDlg::showHistoryFailed(bool failed) {
    if (failure_ == nullptr) return;
    failure_->setVisible(failed);
    if (failed) failure_->raise();
}

bool ChartPaneDlg::historyFailedShown() const {
    // False before attachChart, when there is no label.
    return failure_ != nullptr && !failure_->isHidden();
}

void ChartPaneDlg::layoutPane() {
    if (chart_ == nullptr) return;
    const int w = width(), h = height();
    if (failure_ != nullptr) {
        // The notice is centred over the chart's part, a third of the way down. At width 1000 with
        // the panel shown, the chart is 750 wide and the panel starts at x 750.
        const int chartWidth = depthHidden_ ? w : std::max(0, w - kDepthWidth);
        failure_->adjustSize();
        failure_->move((chartWidth - failure_->width()) / 2, h / 3);
    }
    // With the panel hidden, the chart takes the whole width.
    if (depthHidden_) {
        chart_->setGeometry(0, 0, w, h);
        if (depth_) depth_->hide();
        return;
    }
    chart_->setGeometry(0, 0, std::max(0, w - kDepthWidth), h);
    if (depth_) {
        depth_->setGeometry(std::max(0, w - kDepthWidth), 0, kDepthWidth, h);
        depth_->show();
    }
}

void ChartPaneDlg::resizeEvent(QResizeEvent*) {
    layoutPane();
}

void ChartPaneDlg::setDepthMode(bool fiveLevels) {
    dll_RealDepthSetSellBuyInfoMode(depth_, fiveLevels ? 1 : 0);
}

void ChartPaneDlg::updateLevels(const DepthLevels& levels) {
    dll_RealDepthUpdateSellBuyParam(depth_, levels);
}

void ChartPaneDlg::updateInfo(const DepthStockInfo& info) {
    dll_RealDepthUpdateStockInfo(depth_, info);
}

void ChartPaneDlg::addTick(const DepthTick& tick) {
    dll_RealDepthAddDepthData(depth_, tick);
}

void ChartPaneDlg::clearTicks() {
    dll_RealDepthClearSelectStatus(depth_);
    dll_RealDepthClearDepthData(depth_);
}

void ChartPaneDlg::setDepthPrecision(int precision) {
    dll_RealDepthSetPrecision(depth_, &precision);
}

platform::LResult ChartPaneDlg::onMessage(unsigned message, platform::WParam w,
                                          platform::LParam l) {
    switch (message) {
        case kToggleDepth:
            // Each 1027 flips the panel's visibility and lays the pane out again.
            depthHidden_ = !depthHidden_;
            layoutPane();
            return 0;
        case kOneLevel:
        case kFiveLevels:
            // The level buttons' messages go to the main window unchanged, and its answer is
            // returned.
            return main_.send(message, w, l);
        default:
            return 0;  // 1025, 1026, 1028 and the rest: nothing to do
    }
}

bool ChartPaneDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != chart_ && watched != depth_.data()))
        return platform::MsgWindow::eventFilter(watched, event);
    const int code = platform::desktopKeyCode(static_cast<QKeyEvent*>(event)->key());
    // Keys without a desktop code pass on untouched.
    if (code == 0) return false;
    bool consumed = consumes(code);
    if (watched == depth_.data()) {
        platform::MessageRecord record;
        record.window = depth_.data();
        record.message = platform::kKeyDownMessage;
        record.wParam = static_cast<platform::WParam>(code);
        // Keys on the panel are handed to it as a key-down record carrying the desktop code;
        // whether they are consumed is decided by consumes alone.
        Dll_RealDepthPreTranslateMessage(depth_.data(), &record);
    } else {
        // chartKey is evaluated first, so it runs even when consumes has already claimed the key.
        consumed = chartKey(code) || consumed;
    }
    return consumed;
}
