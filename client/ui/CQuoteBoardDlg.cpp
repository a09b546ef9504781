/*
 * Shows one page of quote rows in a styled CListCtrlEx and keeps two orders apart: the page's own
 * row index and the list position the current sort puts that row at. The page index is what
 * shown_, selected_ and every message use, and sort_ maps between the two (rowAt from position to
 * row, shownAt back). Row updates arrive as kUpdateRow messages, are stored in shown_ and written
 * to the list, may move the row while a sort is active, and can flash changed prices. Selections
 * made by the user or by chooseRow are reported to the main window, while selectCode and
 * selectByName change the selection silently. setRowCount must size the page before updateRow
 * accepts an index.
 */
#include "client/ui/CQuoteBoardDlg.h"

#include "common/Numbers.h"
#include "platform/gui/Fonts.h"

#include <QKeyEvent>

namespace {

// A header caption with the column's starting width in pixels.
struct Column {
    const char* caption;
    int width;
};
// The price columns that flash when their value changes.
constexpr int kFlashColumns[] = {1, 4, 5, 9, 10};
constexpr common::ColorRef kFlashUp = common::rgb(150, 0, 0);
constexpr common::ColorRef kFlashDown = common::rgb(0, 110, 0);

// Prices of one contract are shown with the same decimals: two texts of one length without a sign
// compare as their characters do. -1, 0 or 1.
int compareDecimals(std::string_view a, std::string_view b) {
    // Texts of the same length without a minus sign compare in character order, so "12.50" against
    // "12.45" gives 1. "9.80" against "10.20" differ in length, so their leading numbers are
    // subtracted instead, giving -1. The first character is read, so neither text may be empty;
    // flashChangedPrices skips empty texts.
    if (a.size() == b.size() && a[0] != '-' && b[0] != '-')
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    const double d = common::leadingNumber(a) - common::leadingNumber(b);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// One entry per board column, indexed by column number, the same index used for each BoardRow's
// texts in flashChangedPrices.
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
    // shown is a list position, or negative for none; it is turned into the page's row before it
    // is stored and reported.
    list_->onSelectionChanged = [this](int shown) {
        // A click on the empty area below the rows chooses nothing: the contract the charts and
        // the order form follow stays chosen.
        if (shown < 0 && selected_ >= 0) {
            // Putting the highlight back on the contract's current position keeps the list and
            // selected_ in step.
            list_->selectRow(sort_.shownAt(selected_));
            return;
        }
        const int row = shown >= 0 ? sort_.rowAt(shown) : -1;
        selected_ = row;
        selectedName_ = shown >= 0 ? list_->itemText(shown, 0) : QString();
        // wParam is 0 for a row and -1 for none; lParam points at selected_, so the receiver reads
        // the page's index, not the list position.
        main_.send(kSelectionChanged, row >= 0 ? 0 : static_cast<platform::WParam>(-1),
                   reinterpret_cast<platform::LParam>(&selected_));
    };
    list_->onDoubleClicked = [this](int) { main_.send(kDoubleClicked, 0, 0); };
    list_->header().onClicked = [this](int column) { sortBy(column); };
    // The code is looked up through the sort, so it belongs to the row under the cursor; the empty
    // area gives an empty code.
    list_->onContextMenu = [this](int shown, QPoint at) {
        if (onContextMenu)
            onContextMenu(shown >= 0 ? codeOf(sort_.rowAt(shown)) : std::string(), at);
    };
}

void CQuoteBoardDlg::resizeEvent(QResizeEvent*) {
    list_->setGeometry(rect());
}

void CQuoteBoardDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Return are not passed to MsgWindow, so they go no further.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;  // swallowed
    // Insert adds the selected contract and Delete removes it; with nothing selected, both keys
    // fall through to MsgWindow.
    if ((event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete) && selected_ >= 0) {
        if (onWatchKey) onWatchKey(selectedCode(), event->key() == Qt::Key_Insert);
        return;
    }
    platform::MsgWindow::keyPressEvent(event);
}

const ui::BoardRow& CQuoteBoardDlg::shownRow(int row) const {
    // Any index outside shown_, such as -1 for no selection, yields this default-constructed row,
    // so codeOf and selectedCode need no bounds check.
    static const ui::BoardRow none;
    return row >= 0 && row < static_cast<int>(shown_.size()) ? shown_[static_cast<size_t>(row)]
                                                             : none;
}

void CQuoteBoardDlg::setRowCount(int rows) {
    // An unchanged count returns at once, leaving rows, sort and selection untouched.
    if (rows == list_->rowCount()) return;
    while (list_->rowCount() < rows) list_->insertRow(list_->rowCount());
    while (list_->rowCount() > rows) list_->deleteRow(list_->rowCount() - 1);
    shown_.resize(static_cast<size_t>(rows));
    // The sort is rebuilt from the current column's keys over the resized rows, then every
    // position is redrawn.
    sort_.reset(sortKeys(sort_.column()));
    for (int p = 0; p < rows; ++p) showAt(p);
    // A selection past the new end is dropped, e.g. row 12 when the page shrinks to 10 rows.
    if (selected_ >= rows) selected_ = -1;
    list_->selectRow(selected_ >= 0 ? sort_.shownAt(selected_) : -1);
}

int CQuoteBoardDlg::rowOf(const std::string& code) const {
    for (std::size_t row = 0; row < shown_.size(); ++row)
        if (!code.empty() && shown_[row].code == code) return static_cast<int>(row);
    return -1;
}

void CQuoteBoardDlg::selectByName(const QString& name) {
    // Searches list positions by the text in column 0 and converts a match back to a page row; an
    // empty name or no match clears the selection. The main window is not told.
    for (int shown = 0; shown < list_->rowCount(); ++shown) {
        if (!name.isEmpty() && list_->itemText(shown, 0) == name) {
            list_->selectRow(shown);
            selected_ = sort_.rowAt(shown);
            return;
        }
    }
    list_->selectRow(-1);
    selected_ = -1;
}

void CQuoteBoardDlg::selectCode(const std::string& code) {
    selected_ = rowOf(code);
    list_->selectRow(selected_ >= 0 ? sort_.shownAt(selected_) : -1);
    selectedName_ = selected_ >= 0 ? list_->itemText(sort_.shownAt(selected_), 0) : QString();
}

void CQuoteBoardDlg::chooseRow(int row) {
    if (row < 0 || row >= list_->rowCount()) return;
    const int shown = sort_.shownAt(row);
    list_->selectRow(shown);
    list_->ensureVisible(shown);
    list_->setFocus();
    selected_ = row;
    selectedName_ = list_->itemText(shown, 0);
    main_.send(kSelectionChanged, 0, reinterpret_cast<platform::LParam>(&selected_));
}

std::vector<ui::SortKey> CQuoteBoardDlg::sortKeys(int column) const {
    std::vector<ui::SortKey> keys(shown_.size());
    if (column >= 0)
        for (std::size_t row = 0; row < shown_.size(); ++row)
            keys[row] = ui::SortKey::of(shown_[row], column);
    return keys;
}

// The selection stays on its contract wherever the sort puts it.
void CQuoteBoardDlg::sortBy(int column) {
    // After the click, the header mark is set, every position is redrawn and the highlight follows
    // selected_ to its new position.
    sort_.click(column, sortKeys(column));
    list_->header().setSortMark(sort_.column(),
                                sort_.direction() == ui::BoardSort::Direction::Descending);
    for (int p = 0; p < sort_.size(); ++p) showAt(p);
    list_->selectRow(selected_ >= 0 ? sort_.shownAt(selected_) : -1);
}

void CQuoteBoardDlg::showAt(int position) {
    const ui::BoardRow& row = shown_[static_cast<size_t>(sort_.rowAt(position))];
    list_->setRow(position, row.texts, row.colours);
}

void CQuoteBoardDlg::updateRow(int index, const ui::BoardRow& row) {
    if (index < 0 || index >= list_->rowCount()) return;
    // The position is read before and after the key update, so a change under an active sort moves
    // the list row from one place to the other; unsorted, the two positions are equal.
    const int from = sort_.shownAt(index);
    if (sort_.column() >= 0) sort_.update(index, ui::SortKey::of(row, sort_.column()));
    const int to = sort_.shownAt(index);
    list_->moveRow(from, to);
    list_->setRow(to, row.texts, row.colours);
    ui::BoardRow& shown = shown_[static_cast<size_t>(index)];
    // The stored previous row is compared with the new one, so the flash must run before shown_ is
    // overwritten.
    if (flashChanges_) flashChangedPrices(to, shown, row);
    shown = row;
}

void CQuoteBoardDlg::flashChangedPrices(int shownAt, const ui::BoardRow& before,
                                        const ui::BoardRow& after) {
    // Only rows in state 1 both before and after, for the same contract, are compared, so a row
    // that now holds another contract does not flash.
    if (before.state != 1 || after.state != 1 || before.code != after.code) return;
    for (const int column : kFlashColumns) {
        const std::string& was = before.texts[static_cast<size_t>(column)];
        const std::string& is = after.texts[static_cast<size_t>(column)];
        // Empty or unchanged texts are skipped; equal values written differently compare to 0 and
        // do not flash.
        if (was == is || was.empty() || is.empty()) continue;
        const int change = compareDecimals(is, was);
        if (change != 0) list_->flashCell(shownAt, column, change > 0 ? kFlashUp : kFlashDown);
    }
}

platform::LResult CQuoteBoardDlg::onMessage(unsigned message, platform::WParam w,
                                            platform::LParam l) {
    switch (message) {
        case kUpdateRow:
            // w is the page row and l points at the BoardRow to show. Every message, known or not,
            // returns 0.
            updateRow(static_cast<int>(w), *reinterpret_cast<const ui::BoardRow*>(l));
            return 0;
        case kFit:
            list_->setGeometry(rect());
            return 0;
        default:
            return 0;
    }
}
