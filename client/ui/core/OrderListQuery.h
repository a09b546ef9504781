#pragma once

#include "client/ui/core/PagedQuery.h"

#include <string>
#include <vector>

namespace ui {

// Today's orders asked state by state, each state page by page (PagedQuery): 全部 asks the
// working orders (state 2), then the filled (1), then the cancelled (3); 可撤 only the working
// ones. The desk sends what `asking()` says whenever a step answers Ask.
class OrderListQuery {
  public:
    enum class Scope { All, Cancellable };
    enum class Next { Ask, Wait, Done };
    struct Request {
        int state = 2;
        int page = 1;
        bool operator==(const Request&) const = default;
    };

    // A new query from the first page of the working orders.
    void start(Scope scope);
    Request asking() const { return {states_.empty() ? 0 : states_.front(), pages_.page()}; }
    Scope scope() const { return scope_; }
    // A page with these order ids has been read: Ask the next page or the next state, Wait for
    // a page still due, or Done.
    Next pageRead(const std::vector<std::string>& orderIds);
    // A tick of the desk's 1 s timer: true when the page due is to be asked again.
    bool askAgain() { return pages_.askAgain(); }

  private:
    Scope scope_ = Scope::All;
    std::vector<int> states_;  // the state being paged first, then the ones still to come
    PagedQuery pages_;
};

}  // namespace ui
