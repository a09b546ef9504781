/*
 * Wraps the Trendix chart plugin in a chart pane. The constructor creates the chart, gives it this
 * dialog as parent, registers three message ids on it and attaches it. The other methods forward
 * settings, the day's packet and live nodes to the plugin through chart().
 */
#include "client/ui/KTrendChartDlg.h"

#include "plugins/trend/Trendix.h"

KTrendChartDlg::KTrendChartDlg(platform::MessageSink& mainWindow, QWidget* parent)
    : ChartPaneDlg(mainWindow, parent) {
    QWidget* chart = dll_ShowKTrendDlg(this);
    dll_KTrendSetParentWnd(chart, this);
    for (const auto& [index, message] : {std::pair{2, 1027u}, {4, 1029u}, {5, 1030u}})
        dll_KTrendRegistMsgID(chart, index, message);
    attachChart(chart);
}

void KTrendChartDlg::setMarketTimes(const std::string& open, const std::string& close) {
    dll_KTrendSetOpeMarketTime(chart(), open.c_str(), close.c_str());
}

void KTrendChartDlg::setPrecision(int precision) {
    dll_KTrendSetPrecision(chart(), &precision);
    setDepthPrecision(precision);
}

void KTrendChartDlg::addPacket(TrendTradePacket* packet) {
    // The code is taken before the chart is given the packet, which it frees. A null packet leaves
    // the code empty.
    loadedCode_ = packet != nullptr ? packet->code : std::string();
    dll_KTrendAddTradePacket(chart(), packet);
}

void KTrendChartDlg::addLive(const TrendTradeNode& node) {
    dll_KTrendAddTradeRealData(chart(), &node);
}

bool KTrendChartDlg::chartKey(int keyCode) {
    return consumes(keyCode);
}

bool KTrendChartDlg::consumes(int keyCode) const {
    return keyCode == 27 || (keyCode >= 37 && keyCode <= 40);
}
