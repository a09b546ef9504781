#include "client/ui/core/BusySlot.h"

namespace ui {

bool BusySlot::begin(int kind) {
    int expected = kIdle;
    if (kind == kIdle) {
        state_.busyKind = kIdle;
        return true;
    }
    if (!state_.busyKind.compare_exchange_strong(expected, kind)) return false;
    state_.queryWaitTicks = 0;
    return true;
}

int BusySlot::tick() {
    const int kind = state_.busyKind;
    if (kind == kIdle) return kIdle;
    if (++state_.queryWaitTicks < kTimeOutTicks) return kIdle;
    state_.busyKind = kIdle;
    state_.queryWaitTicks = 0;
    return kind;
}

std::string BusySlot::busyText(int kind) {
    switch (kind) {
        case kIdle:
            return "空闲！";
        case kPositions:
            return "正在查询“持仓”！";
        case kAllOrders:
            return "正在查询“全部”！";
        case kCancellable:
            return "正在查询“可撤”！";
        case kCancel:
            return "正在进行“撤单”！";
        case kCancelAll:
            return "正在进行“全部撤单”！";
        case kFunds:
            return "正在查询“资金现况”！";
        case kHistory:
            return "正在查询“历史成交”！";
        case kInitialising:
            return "数据正在初始化...";
        case kTradeDetails:
            return "正在查询“成交明细”！";
        default:
            return {};
    }
}

std::string BusySlot::timeOutText(int kind) {
    switch (kind) {
        case kPositions:
            return "查询“持仓”超时！";
        case kAllOrders:
            return "查询“全部”超时！";
        case kCancellable:
            return "查询“可撤”超时！";
        case kCancel:
            return "“撤单”超时！";
        case kCancelAll:
            return "“全部撤单”超时！";
        case kFunds:
            return "查询“资金现况”超时！";
        case kHistory:
            return "查询“历史成交”超时！";
        case kTradeDetails:
            return "查询“成交明细”超时！";
        default:
            return {};
    }
}

}  // namespace ui
