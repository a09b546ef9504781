#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/pages/core/ListPageModel.h"

#include <string>

class CLayerButton;
class CListCtrlEx;

// A list page of the desk: a list the host fills cell by cell (its row message), the chosen row
// reported to the host (its selection message), and an export of the list to a text file. The
// host is given at creation: pages never look for it among their windows' parents.
class CListPageDlg : public platform::MsgWindow {
  public:
    struct Setup {
        std::vector<pages::ListColumn> columns;
        unsigned rowsMessage;
        unsigned selectedMessage;
        const char* exportBase;    // "PositionFile"
        const char* exportFilter;  // "Position files(*.txt)|*.txt|All files(*.*)|*.*||"
    };

    CListPageDlg(QWidget* parent, platform::MessageSink* host, Setup setup);

    CListCtrlEx& list() { return *list_; }
    const pages::ListPageModel& model() const { return model_; }
    CLayerButton& exportButton() { return *export_; }
    // Writes the export to a path asked of the save dialog; false when nothing was written.
    bool exportList();

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    // Places the page's own controls; the list and the export button are placed by the page too.
    virtual void layoutControls() = 0;
    // The page's other messages (button states).
    virtual platform::LResult pageMessage(unsigned, platform::WParam, platform::LParam) {
        return 0;
    }
    // Sends `text` to the host with `message` (the address of a text that lives in the page).
    void tellHost(unsigned message, const std::string& text);

    platform::MessageSink* host_;
    std::string messageText_;

  private:
    void applyRow(const PageRowUpdate& update);

    Setup setup_;
    pages::ListPageModel model_;
    CListCtrlEx* list_;
    CLayerButton* export_;
};
