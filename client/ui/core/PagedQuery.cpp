/*
 * Tracks a paged query. firstSight records ids and marks the page as bringing something new.
 * advance turns that mark into the next step, and askAgain counts down the wait that advance arms.
 */
#include "client/ui/core/PagedQuery.h"

#include <utility>

namespace ui {

void PagedQuery::restart() {
    page_ = 1;
    freshOnPage_ = false;
    pagesWithNothingNew_ = 0;
    waitTicks_ = 0;
    seen_.clear();
}

bool PagedQuery::firstSight(const std::string& orderId) {
    const bool fresh = !orderId.empty() && seen_.insert(orderId).second;
    freshOnPage_ = freshOnPage_ || fresh;
    return fresh;
}

PagedQuery::Next PagedQuery::advance(std::size_t count) {
    const bool fresh = std::exchange(freshOnPage_, false);
    waitTicks_ = 0;
    if (count == 0) return Next::Done;
    if (!fresh) {
        // The count is reset only by a page with something new, so two silent pages in a row end
        // the query.
        if (++pagesWithNothingNew_ >= 2) return Next::Done;
        waitTicks_ = kWaitTicks;
        return Next::Wait;
    }
    pagesWithNothingNew_ = 0;
    if (page_ >= maxPages_) return Next::Done;
    ++page_;
    return Next::Ask;
}

bool PagedQuery::askAgain() {
    return waitTicks_ > 0 && --waitTicks_ == 0;
}

}  // namespace ui
