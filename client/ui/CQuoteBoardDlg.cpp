#include "client/ui/CQuoteBoardDlg.h"

#include "platform/gui/Fonts.h"

#include <QKeyEvent>

namespace {

struct Column {
    const char* caption;
    int width;
};
constexpr Column kColumns[ui::kBoardColumns] = {
    {"名称", 135},  {"最新价", 90}, {"涨跌", 90},   {"买量", 90},    {"买价", 90},
    {"卖价", 90},   {"卖量", 90},   {"成交量", 90}, {"现手", 50},    {"最高价", 90},
    {"最低价", 90}, {"开盘", 70},   {"幅度", 70},   {"昨收盘价", 90}};

}  // namespace

CQuoteBoardDlg::CQuoteBoardDlg(platform::MessageSink& mainWindow, QWidget* parent)
    : platform::MsgWindow(parent), main_(mainWindow), list_(new CListCtrlEx(this)) {
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    list_->setCellTextFormat(kTextRightLine);
    list_->setSelectionLook(0);
    list_->setSelectionColour(common::rgb(150, 150, 150));
    list_->setBackground(0x000000);
    list_->header().setBackground(0x000000);
    list_->header().setTextColour(common::rgb(0, 255, 255));
    list_->header().setLineColour(0x000000);
    list_->header().setCustomHeight(true, 22);
    list_->header().setTextFormat(kTextRightLine);
    list_->setRowHeight(22);
    list_->setSpecialColumn(0, platform::desktopFont(QStringLiteral("宋体"), 12));
    QFont headerFont = platform::desktopFont(QStringLiteral("宋体"), 10);
    headerFont.setPointSizeF(10.5);
    list_->header().setHeaderFont(headerFont);
    list_->setCellFont(platform::desktopFont(QStringLiteral("System"), 12));
    for (int c = 0; c < ui::kBoardColumns; ++c)
        list_->insertColumn(c, QString::fromUtf8(kColumns[c].caption), kColumns[c].width);
    // The set widths are the least; long prices and names widen their column.
    list_->setWidenColumnsToText(true);
    list_->onSelectionChanged = [this](int row) {
        selected_ = row;
        selectedName_ = row >= 0 ? list_->itemText(row, 0) : QString();
        main_.send(kSelectionChanged, row >= 0 ? 0 : static_cast<platform::WParam>(-1),
                   reinterpret_cast<platform::LParam>(&selected_));
    };
    list_->onDoubleClicked = [this](int) { main_.send(kDoubleClicked, 0, 0); };
}

void CQuoteBoardDlg::resizeEvent(QResizeEvent*) {
    list_->setGeometry(rect());
}

void CQuoteBoardDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;  // swallowed
    platform::MsgWindow::keyPressEvent(event);
}

const ui::BoardRow& CQuoteBoardDlg::shownRow(int row) const {
    static const ui::BoardRow none;
    return row >= 0 && row < static_cast<int>(shown_.size()) ? shown_[static_cast<size_t>(row)]
                                                             : none;
}

void CQuoteBoardDlg::setRowCount(int rows) {
    while (list_->rowCount() < rows) list_->insertRow(list_->rowCount());
    while (list_->rowCount() > rows) list_->deleteRow(list_->rowCount() - 1);
    shown_.resize(static_cast<size_t>(rows));
}

void CQuoteBoardDlg::selectByName(const QString& name) {
    for (int row = 0; row < list_->rowCount(); ++row) {
        if (!name.isEmpty() && list_->itemText(row, 0) == name) {
            list_->selectRow(row);
            selected_ = row;
            return;
        }
    }
    list_->selectRow(-1);
    selected_ = -1;
}

void CQuoteBoardDlg::chooseRow(int row) {
    if (row < 0 || row >= list_->rowCount()) return;
    list_->selectRow(row);
    list_->ensureVisible(row);
    list_->setFocus();
    selected_ = row;
    selectedName_ = list_->itemText(row, 0);
    main_.send(kSelectionChanged, 0, reinterpret_cast<platform::LParam>(&selected_));
}

void CQuoteBoardDlg::updateRow(int index, const ui::BoardRow& row) {
    if (index < 0 || index >= list_->rowCount()) return;
    list_->setRow(index, row.texts, row.colours);
    // The list keeps the texts; the next row is compared with the rest.
    ui::BoardRow& shown = shown_[static_cast<size_t>(index)];
    shown.state = row.state;
    shown.colours = row.colours;
    shown.counts = row.counts;
}

platform::LResult CQuoteBoardDlg::onMessage(unsigned message, platform::WParam w,
                                            platform::LParam l) {
    switch (message) {
        case kUpdateRow:
            updateRow(static_cast<int>(w), *reinterpret_cast<const ui::BoardRow*>(l));
            return 0;
        case kFit:
            list_->setGeometry(rect());
            return 0;
        default:
            return 0;
    }
}
