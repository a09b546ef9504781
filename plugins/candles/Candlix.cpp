/*
 * Exported entry points through which the host drives a chart window: each checks its arguments
 * and sends one message number to the window synchronously, so the window thread does the work. A
 * null or non-chart widget is ignored, except that a packet or update handed to it is freed at
 * once, because the chart would otherwise own it.
 */
#include "plugins/candles/Candlix.h"

#include "plugins/candles/CKChartDlg.h"

namespace {

// dynamic_cast yields null both for a null pointer and for a widget of another type, so every
// export below may be handed any widget.
CKChartDlg* chartOf(QWidget* window) {
    return dynamic_cast<CKChartDlg*>(window);
}

// Every export forwards synchronously to the chart window; a missing chart does nothing.
void forward(QWidget* window, unsigned message, platform::WParam w = 0, platform::LParam l = 0) {
    if (CKChartDlg* chart = chartOf(window)) chart->send(message, w, l);
}

}  // namespace

QWidget* dll_ShowKChartDlg(QWidget* parent) {
    auto* chart = new CKChartDlg(parent);  // owned by its parent window
    chart->show();
    return chart;
}

void dll_KChartSetParentWnd(QWidget* chart, platform::MessageSink* host) {
    if (host != nullptr) forward(chart, 1036, reinterpret_cast<platform::WParam>(host));
}

void dll_KChartRegistMsgID(QWidget* chart, int index, unsigned message) {
    // Only indexes 0 to 7 are forwarded, matching the window's eight notification slots; any other
    // index is dropped.
    if (index >= 0 && index < 8)
        forward(chart, 1037, static_cast<platform::WParam>(index), message);
}

void dll_KChartAddPacket(QWidget* chart, StockTradePacket* packet) {
    if (chartOf(chart) == nullptr) {
        // Ownership passes to the chart with the message, so without a chart the packet is freed
        // here.
        freePacket(packet);
        return;
    }
    forward(chart, 1035, reinterpret_cast<platform::WParam>(packet));
}

void dll_KChartAddData(QWidget* chart, StockTradeNode* node) {
    if (chartOf(chart) == nullptr) {
        delete node;
        return;
    }
    forward(chart, 1039, reinterpret_cast<platform::WParam>(node));
}

void dll_KChartSetTitleInfo(QWidget* chart, const ChartTitleInfo* title) {
    if (title != nullptr) forward(chart, 1038, reinterpret_cast<platform::WParam>(title));
}

void dll_KChartUpdateDraw(QWidget* chart) {
    forward(chart, 1041);
}

void dll_KChartSetPrecision(QWidget* chart, const int* precision) {
    if (precision != nullptr) forward(chart, 1045, reinterpret_cast<platform::WParam>(precision));
}

void dll_KChartSetOwnMarks(QWidget* chart, const std::vector<ChartOrderMark>* marks) {
    if (marks != nullptr) forward(chart, 1050, reinterpret_cast<platform::WParam>(marks));
}

void dll_KChartSetIndicator(QWidget* chart, int indicator) {
    forward(chart, 1049, static_cast<platform::WParam>(indicator));
}

void dll_KChartOperate(QWidget* chart, int operation, int argument) {
    forward(chart, 1046, static_cast<platform::WParam>(operation), argument);
}

void dll_KChartSetKeyDownValue(QWidget* chart, const ChartKeyRecord* key) {
    if (key != nullptr) forward(chart, 1047, reinterpret_cast<platform::WParam>(key));
}
