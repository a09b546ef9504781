/*
 * Exports C entry points that check their arguments and forward them as messages to the process's
 * single trend chart window. Each forwarder first confirms the widget really is a CKTrendDlg and
 * quietly does nothing otherwise. dll_ShowKTrendDlg must run first, because it creates the window
 * that every other entry point addresses.
 */
#include "plugins/trend/Trendix.h"

#include "plugins/trend/CKTrendDlg.h"

#include <QPointer>

#include <string>

namespace {

// The one chart of the process, created by the first dll_ShowKTrendDlg.
QPointer<CKTrendDlg>& theChart() {
    // QPointer turns null once the chart is destroyed (for example, with its parent), so the next
    // show call builds a fresh chart instead of using a dangling one.
    static QPointer<CKTrendDlg> chart;
    return chart;
}

CKTrendDlg* chartOf(QWidget* window) {
    // Yields nullptr for a null widget and for any widget that is not a chart, which turns every
    // forwarder below into a no-op.
    return dynamic_cast<CKTrendDlg*>(window);
}

void forward(QWidget* window, unsigned message, platform::WParam w = 0, platform::LParam l = 0) {
    if (CKTrendDlg* chart = chartOf(window)) chart->send(message, w, l);
}

}  // namespace

QWidget* dll_ShowKTrendDlg(QWidget* parent) {
    QPointer<CKTrendDlg>& chart = theChart();
    // On later calls the existing chart is moved to the new parent; Qt hides a widget when it is
    // re-parented, so the show() that follows is required.
    if (chart.isNull()) chart = new CKTrendDlg(parent);  // owned by its parent window
    chart->setParent(parent);
    chart->show();
    return chart.data();
}

void dll_KTrendSetParentWnd(QWidget* chart, platform::MessageSink* host) {
    if (host != nullptr)
        forward(chart, CKTrendDlg::kSetHost, reinterpret_cast<platform::WParam>(host));
}

void dll_KTrendRegistMsgID(QWidget* chart, int index, unsigned message) {
    // The six accepted indexes match the six title-button slots that the chart keeps.
    if (index >= 0 && index < 6)
        forward(chart, CKTrendDlg::kRegister, static_cast<platform::WParam>(index), message);
}

void dll_KTrendAddTradeRealData(QWidget* chart, const TrendTradeNode* node) {
    if (node != nullptr)
        forward(chart, CKTrendDlg::kAddLive, reinterpret_cast<platform::WParam>(node));
}

void dll_KTrendAddTradePacket(QWidget* chart, TrendTradePacket* packet) {
    // A packet is handed over for good, so when no chart can take it, it is freed here rather than
    // leaked.
    if (chartOf(chart) == nullptr) {
        freeTrendPacket(packet);
        return;
    }
    forward(chart, CKTrendDlg::kAddPacket, reinterpret_cast<platform::WParam>(packet));
}

void dll_KTrendSetOpeMarketTime(QWidget* chart, const char* open, const char* close) {
    if (open == nullptr || close == nullptr) return;
    const std::string texts[2] = {open, close};
    forward(chart, CKTrendDlg::kSetHours, reinterpret_cast<platform::WParam>(&texts[0]),
            reinterpret_cast<platform::LParam>(&texts[1]));
}

void dll_KTrendSetTitleInfo(QWidget* chart, const ChartTitleInfo* title) {
    if (title != nullptr)
        forward(chart, CKTrendDlg::kSetTitle, reinterpret_cast<platform::WParam>(title));
}

void dll_KTrendSetOwnMarks(QWidget* chart, const std::vector<ChartOrderMark>* marks) {
    if (marks != nullptr)
        forward(chart, CKTrendDlg::kSetOwnMarks, reinterpret_cast<platform::WParam>(marks));
}

void dll_KTrendSetPrecision(QWidget* chart, const int* precision) {
    if (precision != nullptr)
        forward(chart, CKTrendDlg::kSetPrecision, reinterpret_cast<platform::WParam>(precision));
}
