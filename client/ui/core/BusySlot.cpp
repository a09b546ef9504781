/*
 * Guards the single slot that a query or cancel holds in the shared account state. Begin claims it
 * atomically, tick counts the timer's ticks and frees it on time-out, and busyText and timeOutText
 * give the user's message for each kind.
 */
#include "client/ui/core/BusySlot.h"

#include <iterator>

namespace ui {

bool BusySlot::begin(int kind) {
    int expected = kIdle;
    // Beginning kIdle frees the slot whatever holds it, and it always succeeds.
    if (kind == kIdle) {
        state_.busyKind = kIdle;
        return true;
    }
    // The swap succeeds only from idle, so even the kind already holding the slot is refused.
    if (!state_.busyKind.compare_exchange_strong(expected, kind)) return false;
    state_.queryWaitTicks = 0;
    return true;
}

int BusySlot::tick() {
    const int kind = state_.busyKind;
    if (kind == kIdle) return kIdle;
    // From zero the count runs 1 to 6; the sixth tick fails this test and frees the slot.
    if (++state_.queryWaitTicks < kTimeOutTicks) return kIdle;
    state_.busyKind = kIdle;
    state_.queryWaitTicks = 0;
    return kind;
}

namespace {

// By kind: what a request is told while the kind holds the slot, and what its time-out says.
struct KindTexts {
    const char* busy;
    const char* timeOut;
};
// Rows are indexed by Kind value, 0 to 9; a kind outside them gets empty texts.
constexpr KindTexts kTexts[] = {
    {"空闲！", ""},  // kIdle
    {"正在查询“持仓”！", "查询“持仓”超时！"},
    {"正在查询“全部”！", "查询“全部”超时！"},
    {"正在查询“可撤”！", "查询“可撤”超时！"},
    {"正在进行“撤单”！", "“撤单”超时！"},
    {"正在进行“全部撤单”！", "“全部撤单”超时！"},
    {"正在查询“资金现况”！", "查询“资金现况”超时！"},
    {"正在查询“历史成交”！", "查询“历史成交”超时！"},
    {"数据正在初始化...", ""},  // kInitialising times out silently
    {"正在查询“成交明细”！", "查询“成交明细”超时！"},
};

const KindTexts* textsOf(int kind) {
    return kind >= 0 && kind < static_cast<int>(std::size(kTexts)) ? &kTexts[kind] : nullptr;
}

}  // namespace

std::string BusySlot::busyText(int kind) {
    const KindTexts* texts = textsOf(kind);
    return texts != nullptr ? texts->busy : "";
}

std::string BusySlot::timeOutText(int kind) {
    const KindTexts* texts = textsOf(kind);
    return texts != nullptr ? texts->timeOut : "";
}

}  // namespace ui
