#pragma once

#include "client/ui/core/BoardGroups.h"
#include "client/ui/core/WatchList.h"

#include <filesystem>
#include <functional>
#include <string>

class CQuoteBoardDlg;
class CTabCtrlEx;

// The board's "自选" tab: the trader's own contracts, in the order added, after the groups' tabs,
// live like the other pages. The list is kept in the user's settings file at every change.
class WatchTab {
  public:
    static constexpr const char* kCaption = "自选";

    WatchTab(CTabCtrlEx& tabs, const ui::BoardGroups& groups,
             std::function<CQuoteBoardDlg*()> newPage);

    // The user's list; false when the stored list was damaged (it starts empty, kept aside).
    bool load(std::filesystem::path file);
    // The tab, once: after the groups' tabs, which are inserted before it.
    void addTab();
    CQuoteBoardDlg* page() const { return page_; }
    int tab() const;  // its index in the tab control, -1 before it is added
    bool showing() const;
    const ui::WatchList& list() const { return list_; }

    // Adds or takes off a contract; false when nothing changed or the list could not be kept.
    bool setWatched(const std::string& code, bool watched);
    // Every row again (a contract list arrived, the tab is shown).
    void refresh();
    // The row of a watched contract, when the tab shows.
    void quoteMoved(const std::string& code);

  private:
    ui::BoardRow rowOf(int index) const;

    CTabCtrlEx& tabs_;
    const ui::BoardGroups& groups_;
    std::function<CQuoteBoardDlg*()> newPage_;
    CQuoteBoardDlg* page_ = nullptr;  // owned by the tab control
    ui::WatchList list_;
    std::filesystem::path file_;
};
