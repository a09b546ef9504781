#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace ui {

// One list asked page by page (orders by state or by date): the page to ask, the order ids seen
// in this query, and when to stop. Every non-empty page asks for the next one, so a page that a
// server sends twice in the middle loses nothing; the query ends at an empty page, after two
// pages in a row that bring no order not seen before (a server repeating itself), or after
// `maxPages` pages.
class PagedQuery {
  public:
    static constexpr int kMaxPages = 1000;

    explicit PagedQuery(int maxPages = kMaxPages) : maxPages_(maxPages) {}

    // A new query from page 1 with nothing seen.
    void restart();
    int page() const { return page_; }
    // True the first time an order id comes in this query.
    bool firstSight(const std::string& orderId);
    // A reply of `count` orders has been read (each through firstSight): true when the next
    // page is to be asked, page() then being its number.
    bool advance(std::size_t count);

  private:
    int maxPages_;
    int page_ = 1;
    bool freshOnPage_ = false;
    int pagesWithNothingNew_ = 0;
    std::set<std::string> seen_;
};

}  // namespace ui
