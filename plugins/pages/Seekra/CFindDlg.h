#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/pages/core/DeskRecords.h"

#include <QDate>

#include <array>

class CGuiDateTimeCtrl;
class CLayerButton;
class CRichEditCtrlEx;
class CTabCtrlEx;

// One query page: date pickers, "查询" and "打印", a notice area and a read-only text box that
// the host writes the answer into (rich-text records) in the format it last set.
class CQueryPage : public QWidget {
  public:
    enum Kind { Funds, History, Detail };
    CQueryPage(QWidget* parent, Kind kind, platform::MessageSink* host);

    void applyText(const RichTextRecord& record);
    void setNotice(const PageNotice& notice, bool repaint);
    const PageNotice& notice() const { return notice_; }
    CRichEditCtrlEx& box() { return *box_; }
    CLayerButton& queryButton() { return *query_; }
    CLayerButton& printButton() { return *print_; }
    CGuiDateTimeCtrl* firstDate() { return first_; }
    CGuiDateTimeCtrl* secondDate() { return second_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    // Enter in the page (a date field) is "查询".
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ask(const QString& command);

    Kind kind_;
    platform::MessageSink* host_;
    CGuiDateTimeCtrl* first_ = nullptr;
    CGuiDateTimeCtrl* second_ = nullptr;
    CLayerButton* query_;
    CLayerButton* print_;
    CRichEditCtrlEx* box_;
    PageNotice notice_{{}, 0xFF0000};
    RichTextRecord format_;  // face, colour, height, bold of later appends
    QueryRequest request_;
};

// The query frame: tabs "资金状况" and "历史成交" over their pages, the hidden position detail
// page, and the export of the shown page's text.
class CFindDlg : public platform::MsgWindow {
  public:
    CFindDlg(QWidget* parent, platform::MessageSink* host);

    CTabCtrlEx& tabs() { return *tabs_; }
    CQueryPage& page(CQueryPage::Kind kind) { return *pages_[kind]; }
    CLayerButton& exportButton() { return *export_; }
    bool exportText();

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void tabChanged(int index);

    platform::MessageSink* host_;
    CTabCtrlEx* tabs_;
    std::array<CQueryPage*, 3> pages_{};
    CLayerButton* export_;
    QueryTab tab_;
};
