#pragma once

#include "client/ui/core/BoardGroups.h"
#include "client/ui/core/BoardSort.h"
#include "client/ui/core/MainWindowMessages.h"
#include "platform/gui/MsgWindow.h"
#include "widgets/CListCtrlEx.h"

#include <functional>
#include <string>
#include <vector>

// One page of the quote board: a black list of fourteen columns, one row per contract.
// Messages: 11080 update row (wParam index, lParam const BoardRow*), 11035 fit to the page.
// It tells the main window about selection (2029, lParam &selectedIndex) and double clicks (11078).
// Rows are numbered in the page's own order; a header click sorts what is shown (see BoardSort)
// and indices given and reported stay the page's own.
class CQuoteBoardDlg : public platform::MsgWindow {
  public:
    static constexpr unsigned kUpdateRow = ui::kBoardUpdateRowMessage;
    static constexpr unsigned kFit = ui::kBoardFitMessage;
    static constexpr unsigned kSelectionChanged = ui::kBoardSelectionMessage;
    static constexpr unsigned kDoubleClicked = ui::kBoardDoubleClickMessage;

    CQuoteBoardDlg(platform::MessageSink& mainWindow, QWidget* parent = nullptr);

    CListCtrlEx& list() { return *list_; }
    // The code of each row, in the page's own order.
    const std::string& codeOf(int row) const { return shownRow(row).code; }
    const std::string& selectedCode() const { return codeOf(selected_); }
    // The row showing a code, or -1.
    int rowOf(const std::string& code) const;
    // Changed prices flash (CListCtrlEx::flashCell): red up, green down.
    void setFlashChanges(bool on) { flashChanges_ = on; }
    const ui::BoardSort& sort() const { return sort_; }
    // A right click on a row (after it is selected) or on the empty list (code empty).
    std::function<void(const std::string& code, QPoint globalPosition)> onContextMenu;
    // Insert and Delete on a row: add it to the watch list or take it off.
    std::function<void(const std::string& code, bool add)> onWatchKey;
    // The state, colours and counts of the row last handed to the page, what its next row is
    // compared with; the texts are the list's.
    const ui::BoardRow& shownRow(int row) const;
    void setRowCount(int rows);
    int selectedIndex() const { return selected_; }
    const QString& selectedName() const { return selectedName_; }
    // Selects the row of the contract with this name, or clears the selection.
    void selectByName(const QString& name);
    // The same by code, without telling the main window.
    void selectCode(const std::string& code);
    // Selects, focuses and shows a row and tells the main window (2029), as a click does.
    void chooseRow(int row);

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void updateRow(int index, const ui::BoardRow& row);
    void flashChangedPrices(int shownAt, const ui::BoardRow& before, const ui::BoardRow& after);
    void sortBy(int column);
    std::vector<ui::SortKey> sortKeys(int column) const;
    void showAt(int position);  // the row sorted to that position, into the list

    platform::MessageSink& main_;
    CListCtrlEx* list_;
    std::vector<ui::BoardRow> shown_;  // by row of the page's own order
    ui::BoardSort sort_;
    bool flashChanges_ = false;
    int selected_ = -1;
    QString selectedName_;
};
