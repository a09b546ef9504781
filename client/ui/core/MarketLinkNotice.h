#pragma once

#include <map>
#include <set>
#include <string>

namespace ui {

// What status pane 0 says about the market links. A link that is down greys its prices and the
// pane says they are not live; a link that is up but has sent nothing for a while (its prices are
// still the server's last) only says how long it has been silent, the longest silence of all.
class MarketLinkNotice {
  public:
    // Each returns whether the text changed.
    bool setDown(const void* link, bool down);
    bool setQuiet(const void* link, long seconds);  // 0: the link speaks

    const std::string& text() const { return text_; }  // UTF-8; empty while every link is live

  private:
    bool refresh();

    std::set<const void*> down_;
    std::map<const void*, long> quiet_;
    std::string text_;
};

}  // namespace ui
