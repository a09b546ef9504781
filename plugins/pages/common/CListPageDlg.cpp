/*
 * Implements the shared list page. The host's row updates reach applyRow through onMessage, which
 * keeps the ListPageModel and the visible list in step; row choice and export both read from the
 * model. Messages other than the page's rows message go to the subclass's pageMessage, and
 * resizing goes to its layoutControls. Texts sent to the host live in messageText_, so their
 * address holds during the send.
 */
#include "plugins/pages/common/CListPageDlg.h"

#include "platform/SaveDialog.h"
#include "platform/gui/QtText.h"
#include "plugins/pages/common/ExportFile.h"
#include "plugins/pages/common/PageLook.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"

#include <QPainter>

#include <ctime>

CListPageDlg::CListPageDlg(QWidget* parent, platform::MessageSink* host, Setup setup)
    : platform::MsgWindow(parent),
      host_(host),
      setup_(std::move(setup)),
      model_(setup_.columns),
      list_(new CListCtrlEx(this)),
      export_(pagelook::pageButton(QStringLiteral("导出"), this)) {
    pagelook::setUpList(*list_);
    // The list's columns follow Setup's columns in order, the same order in which the model stores
    // cells.
    for (std::size_t c = 0; c < setup_.columns.size(); ++c)
        list_->insertColumn(static_cast<int>(c), QString::fromUtf8(setup_.columns[c].caption),
                            setup_.columns[c].width);
    // A chosen row goes to the host as its cells joined by ","; a click that leaves no row chosen
    // as an empty text.
    list_->onSelectionChanged = [this](int row) {
        tellHost(setup_.selectedMessage, model_.joinedRow(row));
    };
    connect(export_, &QAbstractButton::clicked, this, [this] { exportList(); });
}

void CListPageDlg::tellHost(unsigned message, const std::string& text) {
    messageText_ = text;
    if (host_ != nullptr)
        host_->send(message, reinterpret_cast<platform::WParam>(&messageText_), 0);
}

bool CListPageDlg::exportList() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::optional<std::string> path = platform::askSavePath(
        {pages::exportFileName(setup_.exportBase, local), "txt", setup_.exportFilter});
    return path && pages::saveExport(*path, model_.exportText());
}

void CListPageDlg::applyRow(const PageRowUpdate& update) {
    switch (update.operation) {
        case kInsertRow:
            // The list gets a row only when the model has accepted it, so both keep the same row
            // count.
            if (model_.apply(update) >= 0) list_->insertRow(update.row);
            return;
        case kSetCell: {
            const int row = model_.apply(update);
            if (row < 0) return;
            list_->setItemText(row, update.column, platform::fromGbk(update.text));
            // The whole row is recoloured, since each cell's colour comes from its own text and
            // its column's rule.
            list_->setRowColours(row, model_.rowColours(row));
            return;
        }
        case kDeleteRow:
            // The bound is the list's row count, which matches the model's as long as both are
            // changed together.
            if (update.row >= 0 && update.row < list_->rowCount()) {
                model_.apply(update);
                list_->deleteRow(update.row);
            }
            return;
        case kDeleteAll:
            model_.apply(update);
            list_->deleteAllRows();
            return;
        case kShowRow:
            if (update.row >= 0 && update.row < list_->rowCount()) list_->ensureVisible(update.row);
            return;
        default:
            return;
    }
}

platform::LResult CListPageDlg::onMessage(unsigned message, platform::WParam w,
                                          platform::LParam l) {
    // A rows message without a record is swallowed, not passed on to pageMessage.
    if (message == setup_.rowsMessage) {
        if (w != 0) applyRow(*reinterpret_cast<const PageRowUpdate*>(w));
        return 0;
    }
    return pageMessage(message, w, l);
}

void CListPageDlg::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::white);
}

void CListPageDlg::resizeEvent(QResizeEvent*) {
    layoutControls();
}
