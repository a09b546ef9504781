#pragma once

// The depth and ticks panel plug-in: the contract's title, five (or one) sell and buy levels, a
// quote block and the day's trade ticks with a selection moved by the up and down keys. The
// host pushes levels, quote texts and ticks; the panel reports nothing back.

#include "platform/MessageRecord.h"
#include "plugins/depth/core/DepthRecords.h"

class QWidget;

#define DEPTHIX_EXPORT extern "C" __attribute__((visibility("default")))

DEPTHIX_EXPORT QWidget* dll_ShowRealDepthDlg(QWidget* parent, const char* caption);
DEPTHIX_EXPORT void dll_RealDepthSetSellBuyInfoMode(QWidget* panel, int mode);
DEPTHIX_EXPORT void dll_RealDepthUpdateSellBuyParam(QWidget* panel, DepthLevels levels);
DEPTHIX_EXPORT void dll_RealDepthUpdateStockInfo(QWidget* panel, DepthStockInfo info);
DEPTHIX_EXPORT void dll_RealDepthRegistMsgID(QWidget* panel, unsigned message);
DEPTHIX_EXPORT void dll_RealDepthAddDepthData(QWidget* panel, DepthTick tick);
DEPTHIX_EXPORT void dll_RealDepthClearDepthData(QWidget* panel);
DEPTHIX_EXPORT void dll_RealDepthClearSelectStatus(QWidget* panel);
DEPTHIX_EXPORT void dll_RealDepthSetPrecision(QWidget* panel, const int* precision);
// Whether the market link that feeds the panel is down: its figures are then shown dimmed.
DEPTHIX_EXPORT void dll_RealDepthSetStale(QWidget* panel, bool stale);
DEPTHIX_EXPORT void Dll_RealDepthPreTranslateMessage(QWidget* panel,
                                                     const platform::MessageRecord* message);
