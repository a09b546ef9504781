#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace ui {

// One list asked page by page (orders by state or by date): the page to ask, the order ids seen
// in this query, and when to stop. A page with new orders asks for the next one. A page with
// nothing new (a server repeating itself) asks for nothing at once: the answer to the page
// asked may still be on its way, and a second request in flight would answer the next query.
// When none has come two ticks of the window's 1 s timer later, the same page is asked again, so
// an answer that repeated the page before loses nothing either. The query ends at an empty page,
// at a second page in a row with nothing new, or after `maxPages` pages.
class PagedQuery {
  public:
    static constexpr int kMaxPages = 1000;
    static constexpr int kWaitTicks = 2;
    enum class Next { Ask, Wait, Done };

    explicit PagedQuery(int maxPages = kMaxPages) : maxPages_(maxPages) {}

    // A new query from page 1 with nothing seen.
    void restart();
    int page() const { return page_; }
    // True the first time an order id comes in this query.
    bool firstSight(const std::string& orderId);
    // A reply of `count` orders has been read (each through firstSight): Ask page() now, Wait
    // for the answer still due, or Done.
    Next advance(std::size_t count);
    // A tick of the 1 s timer: true when page() is to be asked again (the wait ran out).
    bool askAgain();

  private:
    int maxPages_;
    int page_ = 1;
    bool freshOnPage_ = false;
    int pagesWithNothingNew_ = 0;
    int waitTicks_ = 0;  // ticks still to wait for a page due; 0 when none is awaited so
    std::set<std::string> seen_;
};

}  // namespace ui
