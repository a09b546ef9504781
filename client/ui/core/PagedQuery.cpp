#include "client/ui/core/PagedQuery.h"

namespace ui {

void PagedQuery::restart() {
    page_ = 1;
    freshOnPage_ = false;
    pagesWithNothingNew_ = 0;
    seen_.clear();
}

bool PagedQuery::firstSight(const std::string& orderId) {
    const bool fresh = !orderId.empty() && seen_.insert(orderId).second;
    freshOnPage_ = freshOnPage_ || fresh;
    return fresh;
}

bool PagedQuery::advance(std::size_t count) {
    const bool fresh = freshOnPage_;
    freshOnPage_ = false;
    if (count == 0) return false;
    pagesWithNothingNew_ = fresh ? 0 : pagesWithNothingNew_ + 1;
    if (pagesWithNothingNew_ >= 2 || page_ >= maxPages_) return false;
    ++page_;
    return true;
}

}  // namespace ui
