#pragma once

// The intraday trend chart plug-in. The host creates the chart window once, sets the market hours,
// the precision and the title, hands it the day's minutes as one packet (the chart frees it) and
// then every live price (the host keeps the node). Title buttons are reported with the message
// numbers the host registers (indexes 0 to 5).

#include "platform/MessageSink.h"
#include "plugins/candles/core/ChartRecords.h"
#include "plugins/trend/core/TrendRecords.h"

class QWidget;

#define TRENDIX_EXPORT extern "C" __attribute__((visibility("default")))

TRENDIX_EXPORT QWidget* dll_ShowKTrendDlg(QWidget* parent);
TRENDIX_EXPORT void dll_KTrendSetParentWnd(QWidget* chart, platform::MessageSink* host);
TRENDIX_EXPORT void dll_KTrendRegistMsgID(QWidget* chart, int index, unsigned message);
TRENDIX_EXPORT void dll_KTrendAddTradeRealData(QWidget* chart, const TrendTradeNode* node);
TRENDIX_EXPORT void dll_KTrendAddTradePacket(QWidget* chart, TrendTradePacket* packet);
TRENDIX_EXPORT void dll_KTrendSetOpeMarketTime(QWidget* chart, const char* open, const char* close);
TRENDIX_EXPORT void dll_KTrendSetTitleInfo(QWidget* chart, const ChartTitleInfo* title);
TRENDIX_EXPORT void dll_KTrendSetPrecision(QWidget* chart, const int* precision);
// The trader's own orders, fills and average cost on the chart (copied; an empty list clears).
TRENDIX_EXPORT void dll_KTrendSetOwnMarks(QWidget* chart, const std::vector<ChartOrderMark>* marks);
