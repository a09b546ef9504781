#pragma once

// The candlestick chart plug-in. The host creates one chart window, hands it a packet of history
// bars (the chart owns and frees it), feeds it live updates (also owned by the chart), titles and
// the price precision, and forwards zoom requests and arrow keys. The chart reports clicks on its
// title buttons, wants for more history and finished loads with the message numbers the host
// registers (indexes 0 to 7).

#include "platform/MessageSink.h"
#include "plugins/candles/core/ChartRecords.h"

class QWidget;

#define CANDLIX_EXPORT extern "C" __attribute__((visibility("default")))

// What the host's message loop saw of a key: only the message number (256 key down) and the key
// code are read.
struct ChartKeyRecord {
    unsigned message;
    unsigned key;
};

CANDLIX_EXPORT QWidget* dll_ShowKChartDlg(QWidget* parent);
CANDLIX_EXPORT void dll_KChartSetParentWnd(QWidget* chart, platform::MessageSink* host);
CANDLIX_EXPORT void dll_KChartRegistMsgID(QWidget* chart, int index, unsigned message);
CANDLIX_EXPORT void dll_KChartAddPacket(QWidget* chart, StockTradePacket* packet);
CANDLIX_EXPORT void dll_KChartAddData(QWidget* chart, StockTradeNode* node);
CANDLIX_EXPORT void dll_KChartSetTitleInfo(QWidget* chart, const ChartTitleInfo* title);
CANDLIX_EXPORT void dll_KChartUpdateDraw(QWidget* chart);
CANDLIX_EXPORT void dll_KChartSetPrecision(QWidget* chart, const int* precision);
CANDLIX_EXPORT void dll_KChartOperate(QWidget* chart, int operation, int argument);
CANDLIX_EXPORT void dll_KChartSetKeyDownValue(QWidget* chart, const ChartKeyRecord* key);
// The trader's own orders, fills and average cost on the chart (copied; an empty list clears).
CANDLIX_EXPORT void dll_KChartSetOwnMarks(QWidget* chart, const std::vector<ChartOrderMark>* marks);
// The indicator shown: 0 MACD, 1 KDJ, 2 RSI in the lower pane, 3 BOLL over the prices.
CANDLIX_EXPORT void dll_KChartSetIndicator(QWidget* chart, int indicator);
