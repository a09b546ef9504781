#include "client/ui/core/MarketLinkNotice.h"

#include <algorithm>
#include <utility>

namespace ui {

// Every quote block says whether its link is down: most change nothing and cost no text.
bool MarketLinkNotice::setDown(const void* link, bool down) {
    const bool changed = down ? down_.insert(link).second : down_.erase(link) > 0;
    return changed && refresh();
}

bool MarketLinkNotice::setQuiet(const void* link, long seconds) {
    if (seconds > 0)
        quiet_[link] = seconds;
    else if (quiet_.erase(link) == 0)
        return false;
    return refresh();
}

// An outage says more than a silence: while a link is down, that is what the pane shows.
bool MarketLinkNotice::refresh() {
    std::string text;
    if (!down_.empty()) {
        text = "行情中断：灰色报价不是实时价格";
    } else if (!quiet_.empty()) {
        long longest = 0;
        for (const auto& [link, seconds] : quiet_) longest = std::max(longest, seconds);
        text = "行情静默 " + std::to_string(longest) + " 秒";
    }
    if (text == text_) return false;
    text_ = std::move(text);
    return true;
}

}  // namespace ui
