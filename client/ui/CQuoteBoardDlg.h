#pragma once

#include "client/ui/core/BoardGroups.h"
#include "client/ui/core/MainWindowMessages.h"
#include "platform/gui/MsgWindow.h"
#include "widgets/CListCtrlEx.h"

#include <vector>

// One page of the quote board: a black list of fourteen columns, one row per contract.
// Messages: 11080 update row (wParam index, lParam const BoardRow*), 11035 fit to the page.
// It tells the main window about selection (2029, lParam &selectedIndex) and double clicks (11078).
class CQuoteBoardDlg : public platform::MsgWindow {
  public:
    static constexpr unsigned kUpdateRow = ui::kBoardUpdateRowMessage;
    static constexpr unsigned kFit = ui::kBoardFitMessage;
    static constexpr unsigned kSelectionChanged = ui::kBoardSelectionMessage;
    static constexpr unsigned kDoubleClicked = ui::kBoardDoubleClickMessage;

    CQuoteBoardDlg(platform::MessageSink& mainWindow, QWidget* parent = nullptr);

    CListCtrlEx& list() { return *list_; }
    // The state, colours and counts of the row last handed to the page, what its next row is
    // compared with; the texts are the list's.
    const ui::BoardRow& shownRow(int row) const;
    void setRowCount(int rows);
    int selectedIndex() const { return selected_; }
    const QString& selectedName() const { return selectedName_; }
    // Selects the row of the contract with this name, or clears the selection.
    void selectByName(const QString& name);
    // Selects, focuses and shows a row and tells the main window (2029), as a click does.
    void chooseRow(int row);

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void updateRow(int index, const ui::BoardRow& row);

    platform::MessageSink& main_;
    CListCtrlEx* list_;
    std::vector<ui::BoardRow> shown_;
    int selected_ = -1;
    QString selectedName_;
};
