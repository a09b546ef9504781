/*
 * Builds the query frame: a tab control holding a funds page and a history page, a Detail page
 * with no tab, and an export button. Each CQueryPage sends its "查询" or "打印" request, with its
 * dates, to the host. The host answers through onMessage, which routes each text or notice message
 * by its number to the matching page's applyText or setNotice. Choosing a tab first sends the
 * frame's notice message for that page with an empty notice, then reports the tab caption to the
 * host. Records go by address, so the request and tab records are members that outlive each send.
 */
#include "plugins/pages/Seekra/CFindDlg.h"

#include "platform/SaveDialog.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"
#include "plugins/pages/Seekra/Seekra.h"
#include "plugins/pages/common/ExportFile.h"
#include "plugins/pages/common/PageLook.h"
#include "plugins/pages/core/DeskChannel.h"
#include "plugins/pages/core/ListPageModel.h"
#include "widgets/CGuiDateTimeCtrl.h"
#include "widgets/CLayerButton.h"
#include "widgets/CRichEditCtrlEx.h"
#include "widgets/CTabCtrlEx.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextCursor>

#include <ctime>

namespace {

// Makes a bordered date field, owned by parent, that shows its date as yyyy-MM-dd at a fixed
// place.
CGuiDateTimeCtrl* datePicker(QWidget* parent, const QDate& date, QRect place) {
    auto* picker = new CGuiDateTimeCtrl(parent);
    picker->setBorder(1, pagelook::kFrameColour);
    picker->setFont(pagelook::pageFont());  // in it a whole date fits the 90 pixels
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setDate(date);
    picker->setGeometry(place);
    return picker;
}

// Adds a fixed label owned by parent; no pointer is kept, so nothing refers to it later.
void label(QWidget* parent, const QString& text, QRect place) {
    auto* l = new QLabel(text, parent);
    l->setFont(pagelook::pageFont());
    l->setGeometry(place);
}

// Gives the date as yyyymmdd for a QueryRequest. A missing picker gives an empty text, and an
// invalid date gives the text "Invalid DateTime".
std::string dateText(const CGuiDateTimeCtrl* picker) {
    if (picker == nullptr) return {};
    const QDate date = picker->date();
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")).toStdString()
                          : std::string("Invalid DateTime");
}

}  // namespace

// Funds gets one disabled picker on today, and History gets a start picker on yesterday and an end
// picker on today. Detail gets no picker. Both buttons go through ask, with their caption as the
// command.
CQueryPage::CQueryPage(QWidget* parent, Kind kind, platform::MessageSink* host)
    : QWidget(parent),
      kind_(kind),
      host_(host),
      query_(pagelook::pageButton(QStringLiteral("查询"), this)),
      print_(pagelook::pageButton(QStringLiteral("打印"), this)),
      box_(new CRichEditCtrlEx(this)) {
    // This is the face later appends use until a kFormatAndAppend record replaces it; it is held
    // in GBK like the host's records.
    format_.face = platform::toGbk(QStringLiteral("新宋体"));
    const QDate today = QDate::currentDate();
    if (kind == Funds) {
        label(this, QStringLiteral("查询日期:"), QRect(5, 7, 60, 20));
        first_ = datePicker(this, today, QRect(60, 5, 90, 20));
        first_->setEnabled(false);  // a query always carries the day the page was made
    } else if (kind == History) {
        label(this, QStringLiteral("起始日期:"), QRect(5, 7, 60, 20));
        first_ = datePicker(this, today.addDays(-1), QRect(60, 5, 90, 20));
        label(this, QStringLiteral("结束日期:"), QRect(5, 32, 60, 20));
        second_ = datePicker(this, today, QRect(60, 30, 90, 20));
    }
    box_->setBorder(1, pagelook::kFrameColour);
    box_->setReadOnly(true);
    box_->setFont(pagelook::pageFont());
    box_->setLineWrapMode(QTextEdit::NoWrap);
    connect(query_, &QAbstractButton::clicked, this, [this] { ask(QStringLiteral("查询")); });
    connect(print_, &QAbstractButton::clicked, this, [this] { ask(QStringLiteral("打印")); });
}

// The request goes to the host; texts this page does not set stay as they were.
void CQueryPage::ask(const QString& command) {
    // request_ is a member, so the address sent stays valid for the whole synchronous send. A
    // Detail page fills only the command.
    request_.command = platform::toGbk(command);
    if (kind_ == Funds) request_.queryDate = dateText(first_);
    if (kind_ == History) {
        request_.startDate = dateText(first_);
        request_.endDate = dateText(second_);
    }
    // Without a host, the request is built but goes nowhere.
    if (host_ != nullptr)
        host_->send(desk::kQueryCommand, reinterpret_cast<platform::WParam>(&request_), 0);
}

// Return and Enter, from either key, press the query button, so the key path and the click path
// send the same request. Other keys keep the base handling.
void CQueryPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return QWidget::keyPressEvent(event);
    query_->click();
}

void CQueryPage::applyText(const RichTextRecord& record) {
    // kClearText empties the box but keeps the current format; any other operation number is
    // ignored.
    switch (record.operation) {
        case kClearText:
            box_->clear();
            return;
        case kFormatAndAppend:
            // The record becomes the format of this append and of every later plain append. Only
            // the first 31 bytes of its face are kept.
            format_ = record;
            format_.face = record.face.substr(0, 31);
            [[fallthrough]];
        case kAppendText: {
            QTextCharFormat format;
            format.setFontFamilies({platform::fromGbk(format_.face)});
            format.setForeground(platform::toQColor(format_.colour));
            // Height is in twips, twenty to a point, so the default 256 gives 12.8 points. A
            // height of zero or below is raised to 1 twip so the size stays positive.
            format.setFontPointSize(std::max(1, format_.height) / 20.0);
            format.setFontWeight(format_.bold != 0 ? QFont::Bold : QFont::Normal);
            // Text always goes at the end, whatever the cursor or selection in the read-only box.
            QTextCursor cursor = box_->textCursor();
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(platform::fromGbk(record.text), format);
            return;
        }
        default:
            return;
    }
}

// onMessage gives the Detail page repaint false, so its new notice shows only at its next paint.
void CQueryPage::setNotice(const PageNotice& notice, bool repaint) {
    notice_ = notice;
    if (repaint) update(QRect(5, 60, 155, 120));
}

void CQueryPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The notice is drawn word-wrapped and centred vertically between the date fields and the
    // buttons. The Detail page, which has no dates, gets 10 pixels more width.
    const QRect area(5, 60, kind_ == Detail ? 155 : 145, 120);
    p.setFont(pagelook::pageFont());
    p.setPen(platform::toQColor(notice_.colour));
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               platform::fromGbk(notice_.text));
}

// Buttons sit in a fixed row at y 190 and the text box takes the rest to the right. The max calls
// clamp sizes at zero when the page is narrower than the left column: a Detail page 100 wide gives
// a box width of 0, not -70.
void CQueryPage::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    if (kind_ == Detail) {
        query_->setGeometry(5, 190, 75, 20);
        print_->setGeometry(85, 190, 75, 20);
        box_->setGeometry(165, 5, std::max(0, w - 170), std::max(0, h - 5));
        return;
    }
    query_->setGeometry(5, 190, 80, 20);
    print_->setGeometry(90, 190, 60, 20);
    box_->setGeometry(155, 5, std::max(0, w - 155), std::max(0, h - 10));
}

// All three pages are made up front and indexed by Kind in pages_; only Funds and History get
// tabs.
CFindDlg::CFindDlg(QWidget* parent, platform::MessageSink* host)
    : platform::MsgWindow(parent),
      host_(host),
      tabs_(new CTabCtrlEx(this)),
      export_(pagelook::pageButton(QStringLiteral("导出"), this)) {
    pagelook::setUpTabs(*tabs_);
    tabs_->setPageMargins({1, 24, 1, 1});  // the tab control's frame shows around the pages
    pages_[CQueryPage::Funds] = new CQueryPage(tabs_, CQueryPage::Funds, host);
    pages_[CQueryPage::History] = new CQueryPage(tabs_, CQueryPage::History, host);
    pages_[CQueryPage::Detail] = new CQueryPage(tabs_, CQueryPage::Detail, host);
    pages_[CQueryPage::Detail]->hide();  // never shown: it has no tab
    tabs_->insertTab(0, QStringLiteral("资金状况"), pages_[CQueryPage::Funds]);
    tabs_->insertTab(1, QStringLiteral("历史成交"), pages_[CQueryPage::History]);
    tabs_->setCurrentIndex(0);
    // tabChanged runs for every current-tab change after this point.
    tabs_->onCurrentChanged = [this](int index) { tabChanged(index); };
    connect(export_, &QAbstractButton::clicked, this, [this] { exportText(); });
}

void CFindDlg::tabChanged(int index) {
    // This equals the notice a page starts with, so the page chosen loses whatever notice it
    // carried.
    const PageNotice cleared{{}, 0xFF0000};
    if (index == 0) send(desk::kQueryFundsNotice, reinterpret_cast<platform::WParam>(&cleared), 0);
    if (index == 1)
        send(desk::kQueryHistoryNotice, reinterpret_cast<platform::WParam>(&cleared), 0);
    // The caption goes in GBK, cut to its first 49 bytes; index -1, meaning no tab, sends an empty
    // caption.
    tab_.caption =
        index >= 0 ? platform::toGbk(tabs_->caption(index)).substr(0, 49) : std::string();
    tab_.spare.clear();
    if (host_ != nullptr)
        host_->send(desk::kQueryTab, reinterpret_cast<platform::WParam>(&tab_), 0);
}

bool CFindDlg::exportText() {
    // Index 0 exports the funds text; any other index exports the history text.
    const bool funds = tabs_->currentIndex() == 0;
    QString text = pages_[funds ? CQueryPage::Funds : CQueryPage::History]->box().toPlainText();
    // Every \r becomes \n here, and writeExportFile later puts \r before each \n, so each line in
    // the file ends with \r\n.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The suggested name is the base plus a local time stamp. A cancelled dialog gives no path,
    // and then nothing is written.
    const std::optional<std::string> path = platform::askSavePath(
        {pages::exportFileName(funds ? "FinancialSituationFile" : "HistoryTransactionFile", local),
         "txt",
         funds ? "Financial situation files(*.txt)|*.txt|All files(*.*)|*.*||"
               : "History transaction files(*.txt)|*.txt|All files(*.*)|*.*||"});
    return path && pages::saveExport(*path, platform::toGbk(text));
}

platform::LResult CFindDlg::onMessage(unsigned message, platform::WParam w, platform::LParam) {
    // A zero wParam carries no record and is dropped for every message. Otherwise the same address
    // is read as whichever record type its message names.
    if (w == 0) return 0;
    const auto* text = reinterpret_cast<const RichTextRecord*>(w);
    const auto* notice = reinterpret_cast<const PageNotice*>(w);
    switch (message) {
        case desk::kQueryFundsText:
            pages_[CQueryPage::Funds]->applyText(*text);
            return 0;
        case desk::kQueryDetailText:
            pages_[CQueryPage::Detail]->applyText(*text);
            return 0;
        case desk::kQueryHistoryText:
            pages_[CQueryPage::History]->applyText(*text);
            return 0;
        case desk::kQueryFundsNotice:
            pages_[CQueryPage::Funds]->setNotice(*notice, true);
            return 0;
        case desk::kQueryDetailNotice:
            pages_[CQueryPage::Detail]->setNotice(*notice, false);
            return 0;
        case desk::kQueryHistoryNotice:
            pages_[CQueryPage::History]->setNotice(*notice, true);
            return 0;
        default:
            return 0;
    }
}

void CFindDlg::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::white);
}

void CFindDlg::resizeEvent(QResizeEvent*) {
    tabs_->setGeometry(rect());
    // The export button sits at the right edge when there is room, and 5 pixels right of the last
    // tab otherwise. With tabs ending at 160 and a width of 800, 220 < 800 puts it at 745.
    const int lastTabRight = tabs_->tabRect(tabs_->count() - 1).right() + 1;
    export_->setGeometry(lastTabRight + 60 < width() ? width() - 55 : lastTabRight + 5, 2, 50, 18);
    // The Detail page has no tab but still gets the tab control's page area, so it keeps its size
    // even while hidden.
    pages_[CQueryPage::Detail]->setGeometry(tabs_->pageArea());
}

// Exported entry point: builds the frame, shows it and hands it back to the caller.
QWidget* Dll_ShowFindDlg(QWidget* parent, platform::MessageSink* host) {
    auto* page = new CFindDlg(parent, host);  // owned by its parent window
    page->show();
    return page;
}
