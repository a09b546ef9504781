/*
 * Keeps the watched codes in a WatchList loaded from and saved to one file, and shows them on a
 * single quote-board page that the given factory makes once and that is inserted as the last tab.
 * Rows are rebuilt from the board's groups, one per watched code, in list order. refresh redraws
 * every row, while quoteMoved redraws only the changed code's row and only while the tab is
 * current. Neither draws anything until addTab has made the page.
 */
#include "client/ui/WatchTab.h"

#include "client/ui/CQuoteBoardDlg.h"
#include "common/Precision.h"
#include "widgets/CTabCtrlEx.h"

WatchTab::WatchTab(CTabCtrlEx& tabs, const ui::BoardGroups& groups,
                   std::function<CQuoteBoardDlg*()> newPage)
    : tabs_(tabs), groups_(groups), newPage_(std::move(newPage)) {}

bool WatchTab::load(std::filesystem::path file) {
    file_ = std::move(file);
    bool damaged = false;
    // WatchList::load reports damage through the flag, and the list it returns is kept either way.
    list_ = ui::WatchList::load(file_, damaged);
    return !damaged;
}

void WatchTab::addTab() {
    // A second call returns at once, so the page is made and inserted only once.
    if (page_ != nullptr) return;
    page_ = newPage_();
    tabs_.insertTab(tabs_.count(), QString::fromUtf8(kCaption), page_);
}

int WatchTab::tab() const {
    // The index is found by page pointer rather than stored, so it stays right when tabs are
    // inserted before this one. It is -1 while no page exists.
    for (int t = 0; t < tabs_.count(); ++t)
        if (page_ != nullptr && tabs_.page(t) == page_) return t;
    return -1;
}

bool WatchTab::showing() const {
    return page_ != nullptr && tabs_.currentIndex() == tab();
}

bool WatchTab::setWatched(const std::string& code, bool watched) {
    // A copy is changed first. The kept list and the shown rows change only when add or remove
    // reports a change and, if a file is set, the save succeeds.
    ui::WatchList changed = list_;
    if (!(watched ? changed.add(code) : changed.remove(code))) return false;
    if (!file_.empty() && !changed.save(file_)) return false;
    list_ = std::move(changed);
    refresh();
    return true;
}

// A code the board does not hold (yet) shows by its code, without prices.
ui::BoardRow WatchTab::rowOf(int index) const {
    // index must be below list_.size(); both callers pass only indices that come from the list.
    const std::string& code = list_.codes()[static_cast<std::size_t>(index)];
    std::size_t group = 0, row = 0;
    if (!groups_.locate(code, group, row)) {
        ui::BoardContract unknown;
        unknown.contract.code = code;
        unknown.contract.name = code;
        // Two decimals and an empty shown row, since no earlier row of this contract can be
        // compared.
        return ui::makeBoardRow(unknown, 2, {});
    }
    const ui::BoardGroup& g = groups_.groups()[group];
    // shownRow gives the row now on screen, which makeBoardRow uses to keep colours of empty
    // values and to compare counts.
    return ui::makeBoardRow(g.contracts[row], common::precisionOf(g.header.productCode),
                            page_->shownRow(index));
}

void WatchTab::refresh() {
    if (page_ == nullptr) return;
    // The selection is kept by code and restored after the rewrite, so the same contract stays
    // chosen when rows shift after an add or a remove.
    const std::string selected = page_->selectedCode();
    page_->setRowCount(list_.size());
    for (int i = 0; i < list_.size(); ++i) {
        const ui::BoardRow row = rowOf(i);
        page_->send(CQuoteBoardDlg::kUpdateRow, static_cast<platform::WParam>(i),
                    reinterpret_cast<platform::LParam>(&row));
    }
    page_->selectCode(selected);
}

void WatchTab::quoteMoved(const std::string& code) {
    // Nothing is drawn while another tab is current; refresh redraws every row when the tab is
    // shown.
    if (!showing()) return;
    const int index = list_.indexOf(code);
    if (index < 0) return;
    const ui::BoardRow row = rowOf(index);
    page_->send(CQuoteBoardDlg::kUpdateRow, static_cast<platform::WParam>(index),
                reinterpret_cast<platform::LParam>(&row));
}
