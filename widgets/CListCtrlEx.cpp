/*
 * Implements a list widget drawn by hand, with a header bar, two scroll bars and rows of text
 * cells. Each cell can briefly flash a colour. Texts arrive either as QStrings or as GBK bytes.
 * setRow compares those bytes before converting, and every real change bumps the cell's version,
 * which invalidates that cell's cached glyph layout in drawCell. Cell flashes fade on a timer, and
 * repaints requested for other reasons also push the fade along through rideFade. paintEvent
 * resets rideFade's once-per-paint check and reads the clock once, so all cells fade in step. Row
 * inserts and deletes end every flash, because flashes are tracked by row index.
 */
#include "widgets/CListCtrlEx.h"

#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

CListCtrlEx::CListCtrlEx(QWidget* parent)
    : QWidget(parent),
      header_(new CHeaderCtrlEx(this)),
      scroll_(new QScrollBar(Qt::Vertical, this)),
      hscroll_(new QScrollBar(Qt::Horizontal, this)) {
    // The header gets a pointer to columns_, not a copy. That is why the code calls
    // header_->update() after every column change.
    header_->setItems(&columns_);
    // paintEvent fills every pixel itself, painting rows where there are rows and the background
    // elsewhere, so Qt does not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
    // The header scrolls together with the rows, which keeps the captions above their columns.
    connect(hscroll_, &QScrollBar::valueChanged, this, [this](int x) {
        header_->setOffset(x);
        update();
    });
    scroll_->hide();
    hscroll_->hide();
    QElapsedTimer started;
    started.start();
    // Milliseconds since construction, as a 32-bit count.
    clock_ = [started] { return static_cast<std::uint32_t>(started.elapsed()); };
    flashTimer_.setInterval(kFadeQuietMs);
    connect(&flashTimer_, &QTimer::timeout, this, [this] { fadeFlashes(); });
}

void CListCtrlEx::flashCell(int row, int column, common::ColorRef colour) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    Cell& cell = rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    // The changed text has asked for the cell's repaint already. Flashes started between two
    // fade steps share the time of the last step (or of the first flash after a pause): a
    // fast market starts thousands a cycle.
    if (!flashTimer_.isActive())
        flashNow_ = clock_();
    else
        rideFade();
    // One is added so that zero can keep meaning "no flash", even when the clock reads 0.
    // flashStrength takes the one back off.
    cell.flashStart = flashNow_ + 1;
    cell.flashColour = colour;
    // The flags grow lazily, because rows are added without touching them.
    if (rowFlashing_.size() != rows_.size()) rowFlashing_.resize(rows_.size());
    if (!rowFlashing_[static_cast<size_t>(row)]) {
        rowFlashing_[static_cast<size_t>(row)] = 1;
        flashingRows_.push_back(row);
    }
    if (!flashTimer_.isActive()) flashTimer_.start();
}

// Falls linearly from 100 at age 0 to 0 at age kFlashMs and beyond. Half of kFlashMs gives 50.
int CListCtrlEx::flashStrength(const Cell& cell, std::uint32_t now) const {
    if (cell.flashStart == 0) return 0;
    // The sum is done in 64 bits, so adding 1 cannot wrap around.
    const auto age = static_cast<std::int64_t>(now) + 1 - cell.flashStart;
    return age >= kFlashMs ? 0 : static_cast<int>(100 - age * 100 / kFlashMs);
}

// A repaint asked for anyway takes the fade's next step along when it is due. The clock is read
// for the first repaint asked for after a paint only, not for every cell.
void CListCtrlEx::rideFade() {
    // rideChecked_ is cleared only in paintEvent, so the clock is read at most once between two
    // paints.
    if (rideChecked_ || !flashTimer_.isActive()) return;
    rideChecked_ = true;
    if (clock_() - flashNow_ < kFadeRideMs) return;
    fadeFlashes();
    // Restarting the timer keeps it from firing right after a step that was just taken.
    flashTimer_.start();
}

// Repaints the flashing cells of the rows in view (one span a row) and forgets the flashes that
// ended.
void CListCtrlEx::fadeFlashes() {
    flashNow_ = clock_();
    // bottom is one past the last whole row, so a partly shown row is still repainted.
    const int top = firstVisibleRow(), bottom = top + visibleRows();
    std::erase_if(flashingRows_, [this, top, bottom](int row) {
        bool flashing = false;
        int first = columnCount(), last = -1;
        // Finds the span of columns with a flash set, including flashes that end in this step.
        // That way, cells whose flash just ended are repainted without it.
        for (int c = 0; auto& cell : rows_[static_cast<size_t>(row)]) {
            if (cell.flashStart != 0) {
                first = std::min(first, c);
                last = c;
                if (flashStrength(cell, flashNow_) == 0)
                    cell.flashStart = 0;
                else
                    flashing = true;
            }
            ++c;
        }
        if (last >= 0 && row >= top && row <= bottom) repaintColumns(row, first, last);
        if (!flashing) rowFlashing_[static_cast<size_t>(row)] = 0;
        // A row with no live flash leaves the list and loses its flag.
        return !flashing;
    });
    if (flashingRows_.empty()) flashTimer_.stop();
}

// The callers change row indices, so every flash is dropped rather than pointing at the wrong row.
void CListCtrlEx::endFlashes() {
    // The row check skips indices that are no longer inside rows_.
    for (const int row : flashingRows_)
        if (row < rowCount())
            for (Cell& cell : rows_[static_cast<size_t>(row)]) cell.flashStart = 0;
    flashingRows_.clear();
    // The flags are reset to one zero per current row.
    rowFlashing_.assign(rows_.size(), 0);
    flashTimer_.stop();
}

// Switching this on measures every caption and every existing cell at once.
void CListCtrlEx::setWidenColumnsToText(bool on) {
    widenToText_ = on;
    if (!on) return;
    for (int c = 0; c < columnCount(); ++c) {
        widenToText(c, columns_[static_cast<size_t>(c)].caption);
        for (int r = 0; r < rowCount(); ++r)
            widenToText(c, rows_[static_cast<size_t>(r)][static_cast<size_t>(c)].text);
    }
}

int CListCtrlEx::columnWidth(int column) const {
    return column >= 0 && column < columnCount() ? columns_[static_cast<size_t>(column)].width : 0;
}

// A font for the special column wins over the cell font, and the cell font wins over the widget's
// font.
const QFont& CListCtrlEx::fontOfColumn(int column) const {
    if (column == specialColumn_ && specialFont_) return *specialFont_;
    if (cellFont_) return *cellFont_;
    return font();
}

// Measuring is the costly part, so a column measures only a text longer than any it measured
// before; the margin of one wide digit covers equal-length texts of other digits. A text wider
// than the column's limit leaves the column as it is (the cell shows it cut), and is not taken as
// the longest, so that a later text within the limit still widens the column.
void CListCtrlEx::widenToText(int column, const QString& text) {
    if (!widenToText_ || column < 0 || column >= columnCount()) return;
    auto& longest = longestMeasured_[static_cast<size_t>(column)];
    if (text.size() <= longest) return;
    const int limit = widthLimits_[static_cast<size_t>(column)];
    // Every character takes a pixel at least: a text with more characters than the limit has
    // pixels cannot fit, and is not measured at all.
    if (text.size() > limit) return;
    const QFontMetrics cell(fontOfColumn(column));
    const QFontMetrics caption(header_->headerFont());
    // For example, a text advance of 50, an '8' of 7 and a caption of 40 give max(57, 48) + 4 =
    // 61.
    const int needed =
        std::max(cell.horizontalAdvance(text) + cell.horizontalAdvance(QLatin1Char('8')),
                 caption.horizontalAdvance(columns_[static_cast<size_t>(column)].caption) + 8) +
        4;
    // The limit is kWidestTimesSetWidth times the width the column was inserted with.
    if (needed > limit) return;
    longest = static_cast<int>(text.size());
    auto& width = columns_[static_cast<size_t>(column)].width;
    if (needed <= width) return;
    width = needed;
    layoutChildren();
    header_->update();
    update();
}

// Each channel takes p percent of a and 100 - p percent of b. With 200 and 100 at p = 30, (30·200
// + 70·100)/100 = 130.
common::ColorRef CListCtrlEx::blend(common::ColorRef a, common::ColorRef b, int p) {
    const auto channel = [&](int shift) {
        return static_cast<common::ColorRef>(
                   (p * ((a >> shift) & 0xff) + (100 - p) * ((b >> shift) & 0xff)) / 100)
               << shift;
    };
    // Only the three low bytes are kept, so any bits above them are dropped.
    return channel(0) | channel(8) | channel(16);
}

// 0 tints the selected row, 1 draws a frame around it, and -1 leaves it unmarked. Any other value
// falls back to 0 and shows a message box.
void CListCtrlEx::setSelectionLook(int look) {
    if (look < -1 || look > 1) {
        selectionLook_ = 0;
        platform::messageBox("CListEx:设置的文本位置方式不存在，已使用 “xxx_Normal”方式替代！");
    } else {
        selectionLook_ = look;
    }
    update();
}

void CListCtrlEx::setRowHeight(int height) {
    rowHeight_ = height;
    layoutChildren();
    update();
}

void CListCtrlEx::insertColumn(int index, const QString& caption, int width) {
    index = std::clamp(index, 0, columnCount());
    // Every per-row colour list gets the default text colour at the new column, so later colours
    // stay with their columns. A list shorter than the index gets it at its end.
    for (auto& list : colours_)
        if (list)
            list->insert(list->begin() + std::min<int>(index, static_cast<int>(list->size())),
                         defaultText_);
    columns_.insert(columns_.begin() + index, {caption, width});
    longestMeasured_.insert(longestMeasured_.begin() + index, 0);
    // The limit that widenToText will not go past.
    widthLimits_.insert(widthLimits_.begin() + index, width * kWidestTimesSetWidth);
    for (auto& row : rows_) row.insert(row.begin() + index, Cell{});
    // Cached layouts are stored by column, so after an insert they would belong to the wrong
    // cells.
    layouts_.clear();
    widenToText(index, caption);
    layoutChildren();
    header_->update();
    update();
}

void CListCtrlEx::insertRow(int index) {
    index = std::clamp(index, 0, rowCount());
    // Ends all flashes before any index shifts.
    endFlashes();
    colours_.insert(colours_.begin() + index, std::nullopt);
    rows_.insert(rows_.begin() + index, std::vector<Cell>(columns_.size()));
    layouts_.clear();
    // The selection keeps pointing at the same row. The selected_ value of -1 never changes here,
    // because index is never negative.
    if (selected_ >= index) ++selected_;
    layoutChildren();
    update();
}

void CListCtrlEx::deleteRow(int index) {
    if (rows_.empty() || index < 0) return;
    // At or past the end only the last row's colour entry goes: the rows stay.
    colours_.erase(colours_.begin() + std::min(index, rowCount() - 1));
    // A fresh, empty colour entry is appended, so there is still one entry per row. The last row
    // falls back to the default colours.
    if (index >= rowCount()) {
        colours_.emplace_back();
        update();
        return;
    }
    endFlashes();
    rows_.erase(rows_.begin() + index);
    layouts_.clear();
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    layoutChildren();
    update();
}

void CListCtrlEx::deleteAllRows() {
    endFlashes();
    colours_.clear();
    rows_.clear();
    layouts_.clear();
    selected_ = -1;
    layoutChildren();
    update();
}

// Moves one row to a new index and shifts the rows in between by one. With a, b, c, d, moving 1 to
// 3 gives a, c, d, b.
void CListCtrlEx::moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= rowCount() || to >= rowCount() || from == to) return;
    const auto rotate = [from, to](auto& items) {
        // layouts_ and rowFlashing_ are sized lazily and may be shorter. A vector too short to
        // hold both indices is left alone.
        if (static_cast<int>(items.size()) <= std::max(from, to)) return;
        if (from < to)
            std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
        else
            std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
    };
    rotate(rows_);
    rotate(colours_);
    rotate(layouts_);
    rotate(rowFlashing_);
    // The flag vector has just been rotated, so the flashing-row list is rebuilt from it in order.
    if (!flashingRows_.empty()) {
        flashingRows_.clear();
        for (size_t r = 0; r < rowFlashing_.size(); ++r)
            if (rowFlashing_[r]) flashingRows_.push_back(static_cast<int>(r));
    }
    // With selection 2, moving 1 to 3 shifts it up to 1. Moving 3 to 1 shifts it down to 3.
    if (selected_ == from)
        selected_ = to;
    else if (from < to && selected_ > from && selected_ <= to)
        --selected_;
    else if (to < from && selected_ >= to && selected_ < from)
        ++selected_;
    // Only the rows from first to last changed, so only their span is repainted.
    const int first = std::min(from, to), last = std::max(from, to);
    const QRect top = rowRect(first), bottom = rowRect(last);
    update(top.united(bottom));
}

void CListCtrlEx::setItemText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    Cell& cell = rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    // Clearing this makes the next setRow convert its bytes, instead of matching them against GBK
    // bytes from before this text.
    cell.fromGbk = false;
    if (cell.text == text) return;
    cell.text = text;
    // Any change to the version makes drawCell lay the text out again.
    ++cell.version;
    widenToText(column, text);
    repaintRow(row);
}

void CListCtrlEx::setRowColours(int row, const std::vector<common::ColorRef>& colours) {
    if (rows_.empty() || columns_.empty() || row < 0) return;
    // A row past the end sets the colours of the last row.
    row = std::min(row, rowCount() - 1);
    auto& entry = colours_[static_cast<size_t>(row)];
    if (entry == colours) return;
    entry = colours;
    repaintRow(row);
}

// Texts beyond the number of columns are ignored. Columns without a text keep the one they had.
// Each changed column widens the span that is repainted at the end.
void CListCtrlEx::setRow(int row, std::span<const std::string> texts,
                         std::span<const common::ColorRef> colours) {
    if (row < 0 || row >= rowCount()) return;
    auto& cells = rows_[static_cast<size_t>(row)];
    int first = columnCount(), last = -1;
    const auto changed = [&](size_t c) {
        first = std::min(first, static_cast<int>(c));
        last = std::max(last, static_cast<int>(c));
    };
    for (size_t c = 0; c < cells.size() && c < texts.size(); ++c) {
        // Unchanged bytes need no conversion: names stay, prices move. ASCII texts are compared
        // with the text shown, without a copy of their bytes.
        Cell& cell = cells[c];
        const std::string& text = texts[c];
        // Bytes equal to the GBK bytes stored last time mean the shown text is unchanged.
        if (cell.fromGbk && cell.gbk == text) continue;
        // A column counts as changed only when assignFromGbk returns true.
        if (platform::assignFromGbk(cell.text, text)) {
            changed(c);
            ++cell.version;
            widenToText(static_cast<int>(c), cell.text);
        }
        // GBK bytes are kept only for non-ASCII texts. An ASCII text is compared with the shown
        // text by assignFromGbk on the next call.
        cell.fromGbk = !platform::isAscii(text);
        if (cell.fromGbk) cell.gbk = text;
    }
    // The row gets a colour list even when none was set before.
    auto& kept = colours_[static_cast<size_t>(row)];
    if (!kept) kept.emplace();
    auto& entry = *kept;
    if (!std::equal(entry.begin(), entry.end(), colours.begin(), colours.end())) {
        for (size_t c = 0; c < colours.size(); ++c)
            if (c >= entry.size() || entry[c] != colours[c]) changed(c);
        // When the old list was longer, the span reaches its last column, so the columns that go
        // back to the default colour are repainted.
        if (entry.size() > colours.size()) changed(entry.size() - 1);  // back to the default
        entry.assign(colours.begin(), colours.end());
    }
    if (last >= 0) repaintColumns(row, first, last);
}

QString CListCtrlEx::itemText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)].text;
}

// Empty both for a row out of range and for a row without colours of its own.
std::optional<std::vector<common::ColorRef>> CListCtrlEx::rowColours(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    return colours_[static_cast<size_t>(row)];
}

// An index out of range clears the selection. Both the old and the new row are repainted, and
// repaintRow ignores -1.
void CListCtrlEx::selectRow(int row) {
    const int previous = selected_;
    selected_ = row >= 0 && row < rowCount() ? row : -1;
    if (previous == selected_) return;
    repaintRow(previous);
    repaintRow(selected_);
}

int CListCtrlEx::totalWidth() const {
    int total = 0;
    for (const auto& c : columns_) total += c.width;
    return total;
}

// inset_ is the border's width when the border is on, never below 0, and 0 when it is off. Rows,
// header and bars are all laid out inside it.
void CListCtrlEx::setBorder(bool on, ColouredBorder border) {
    border_ = border;
    inset_ = on ? std::max(0, border.width) : 0;
    layoutChildren();
    update();
}

int CListCtrlEx::rowsTop() const {
    return inset_ + header_->headerHeight();
}

// With inset 1, header 20, row height 18 and scroll value 5, row 7 starts at 21 + 2·18 = 57. Its x
// moves left by the horizontal scroll.
QRect CListCtrlEx::rowRect(int row) const {
    const int top = rowsTop() + (row - scroll_->value()) * rowHeight_;
    return {inset_ - hscroll_->value(), top, totalWidth(), rowHeight_};
}

// Counts whole rows only, and never less than 1.
int CListCtrlEx::visibleRows() const {
    const int bar = hscroll_->isVisible() ? hscroll_->height() : 0;
    return std::max(1, (height() - rowsTop() - inset_ - bar) / std::max(1, rowHeight_));
}

int CListCtrlEx::firstVisibleRow() const {
    return scroll_->value();
}

int CListCtrlEx::horizontalOffset() const {
    return hscroll_->value();
}

// With 10 rows in view and scroll value 0, row 12 sets the scroll value to 3, which makes it the
// bottom row.
void CListCtrlEx::ensureVisible(int row) {
    if (row < 0 || row >= rowCount()) return;
    if (row < scroll_->value())
        scroll_->setValue(row);
    else if (row >= scroll_->value() + visibleRows())
        scroll_->setValue(row - visibleRows() + 1);
}

// Points above the rows and points below the last row both give -1.
int CListCtrlEx::rowAt(int y) const {
    if (y < rowsTop()) return -1;
    const int row = (y - rowsTop()) / rowHeight_ + scroll_->value();
    return row < rowCount() ? row : -1;
}

void CListCtrlEx::repaintRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    const QRect rect = rowRect(row);
    // Rows scrolled out of view ask for no repaint.
    if (rect.bottom() < rowsTop() || rect.top() >= height()) return;
    update(rect);
    rideFade();
}

// left starts at the row's x and adds the widths of the columns before first. The update covers
// columns first to last only.
void CListCtrlEx::repaintColumns(int row, int first, int last) {
    QRect rect = rowRect(row);
    if (rect.bottom() < rowsTop() || rect.top() >= height()) return;
    int left = rect.x();
    for (int c = 0; c < first; ++c) left += columns_[static_cast<size_t>(c)].width;
    int right = left;
    for (int c = first; c <= last && c < columnCount(); ++c)
        right += columns_[static_cast<size_t>(c)].width;
    update(QRect(left, rect.y(), right - left, rect.height()));
    rideFade();
}

// Places the header, the vertical bar and the horizontal bar inside the border. All of them use
// 16-pixel bars.
void CListCtrlEx::layoutChildren() {
    constexpr int kBar = 16;
    // Inside the border, when there is one.
    const int inner = width() - 2 * inset_;
    header_->setGeometry(inset_, inset_, inner, header_->headerHeight());
    // The bars depend on each other: a horizontal bar takes a row's room, a vertical bar width.
    const int rowsRoom = height() - rowsTop() - inset_;
    const auto rowsFitting = [&](int room) { return std::max(1, room / std::max(1, rowHeight_)); };
    // The first guesses are checked once more. With room for exactly 10 rows, 10 rows and too-wide
    // columns, the horizontal bar leaves 9 rows, which needs the vertical bar, which narrows the
    // room again.
    bool vertical = rowCount() > rowsFitting(rowsRoom);
    bool horizontal = totalWidth() > inner - (vertical ? kBar : 0);
    vertical = rowCount() > rowsFitting(rowsRoom - (horizontal ? kBar : 0));
    horizontal = totalWidth() > inner - (vertical ? kBar : 0);
    const int visible = rowsFitting(rowsRoom - (horizontal ? kBar : 0));
    // The largest scroll value leaves a full page of rows in view.
    scroll_->setRange(0, std::max(0, rowCount() - visible));
    scroll_->setPageStep(visible);
    scroll_->setVisible(vertical);
    scroll_->setGeometry(width() - inset_ - kBar, rowsTop(), kBar,
                         rowsRoom - (horizontal ? kBar : 0));
    const int shownWidth = inner - (vertical ? kBar : 0);
    hscroll_->setRange(0, std::max(0, totalWidth() - shownWidth));
    hscroll_->setPageStep(std::max(1, shownWidth));
    hscroll_->setSingleStep(20);
    hscroll_->setVisible(horizontal);
    hscroll_->setGeometry(inset_, height() - inset_ - kBar, shownWidth, kBar);
}

void CListCtrlEx::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

namespace {

// Right alignment wins over horizontal centre, and bottom wins over vertical centre. The result is
// rounded to whole pixels. Centring 40 in an area at x 10 and 100 wide gives 10 + 30 = 40.
QPointF alignedTopLeft(const QRect& area, const QSizeF& size, Qt::Alignment alignment) {
    qreal x = area.x(), y = area.y();
    if (alignment & Qt::AlignRight)
        x = area.x() + area.width() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = area.x() + (area.width() - size.width()) / 2;
    if (alignment & Qt::AlignBottom)
        y = area.y() + area.height() - size.height();
    else if (alignment & Qt::AlignVCenter)
        y = area.y() + (area.height() - size.height()) / 2;
    return {std::round(x), std::round(y)};
}

}  // namespace

// Only the cells in the dirty region are filled and drawn; a framed selected row is drawn whole.
void CListCtrlEx::drawRow(QPainter& painter, int row, const QRegion& dirty,
                          const std::vector<const GlyphTable*>& tables) {
    const QRect rect = rowRect(row);
    const bool selected = row == selected_;
    common::ColorRef back = background_;
    // The tint is blendPercent_ percent of the background and the rest selection colour.
    if (selected && selectionLook_ == 0) back = blend(background_, selection_, blendPercent_);
    const bool framed = selected && selectionLook_ == 1;
    // Filling the row with the selection colour and then the background one pixel inside leaves a
    // one-pixel selection frame.
    if (framed) {
        painter.fillRect(rect, platform::toQColor(selection_));
        painter.fillRect(rect.adjusted(1, 1, -1, -1), platform::toQColor(background_));
    }
    const auto& entry = colours_[static_cast<size_t>(row)];
    const auto& cells = rows_[static_cast<size_t>(row)];
    if (layouts_.size() != rows_.size()) layouts_.resize(rows_.size());
    auto& layouts = layouts_[static_cast<size_t>(row)];
    layouts.resize(cells.size());
    // The cells the dirty region touches, filled in one step.
    int x = rect.x(), from = -1, to = -1, left = 0, right = 0;
    // Finds the first and last columns the dirty region touches. Each cell in between is drawn,
    // even when the region skips it.
    for (int c = 0; c < columnCount(); ++c) {
        const int width = columns_[static_cast<size_t>(c)].width;
        if (framed || dirty.intersects(QRect(x, rect.y(), width, rect.height()))) {
            if (from < 0) from = c, left = x;
            to = c, right = x + width;
        }
        x += width;
    }
    // The dirty region touches no cell of this row.
    if (from < 0) return;
    if (!framed)
        painter.fillRect(QRect(left, rect.y(), right - left, rect.height()),
                         platform::toQColor(back));
    x = left;
    for (int c = from; c <= to; ++c) {
        const int width = columns_[static_cast<size_t>(c)].width;
        // The text area keeps one pixel clear on each side of the cell.
        const QRect area(x + 1, rect.y() + 1, width - 2, rect.height() - 2);
        x += width;
        const Cell& cell = cells[static_cast<size_t>(c)];
        common::ColorRef colour = entry && c < static_cast<int>(entry->size())
                                      ? (*entry)[static_cast<size_t>(c)]
                                      : defaultText_;
        // The flash colour covers the cell's text area, blended toward the row background as the
        // flash fades. Above strength 40, the text turns white.
        if (const int strength = flashStrength(cell, paintNow_); strength > 0) {
            painter.fillRect(area, platform::toQColor(blend(cell.flashColour, back, strength)));
            if (strength > 40) colour = common::rgb(255, 255, 255);
        }
        drawCell(painter, cell, layouts[static_cast<size_t>(c)], area,
                 *tables[static_cast<size_t>(c)], colour);
    }
}

void CListCtrlEx::drawCell(QPainter& painter, const Cell& cell, CellLayout& layout,
                           const QRect& area, const GlyphTable& table, common::ColorRef colour) {
    if (cell.text.isEmpty()) return;
    // The cached layout stays valid while both the cell's version and the glyph table's serial
    // match.
    if (layout.version != cell.version || layout.tableSerial != table.serial()) {
        layout.version = cell.version;
        layout.tableSerial = table.serial();
        layout.shaped.reset();
        // When the glyph table cannot lay out the text, a QStaticText prepared with the table's
        // font is used instead.
        if (!table.layOut(cell.text, layout.run, layout.runWidth)) {
            layout.shaped.emplace(cell.text);
            layout.shaped->setTextFormat(Qt::PlainText);
            layout.shaped->prepare(QTransform(), table.font());
        }
    }
    const QSizeF size =
        layout.shaped ? layout.shaped->size() : QSizeF(layout.runWidth, table.lineHeight());
    const QPointF at = alignedTopLeft(area, size, alignmentOf(cellFormat_));
    // Clipping happens only for texts wider than the cell. save and restore keep the clip from
    // reaching the next cells.
    const bool cut = size.width() > area.width();
    if (cut) {
        painter.save();  // a text wider than its cell is cut at the cell's edges
        painter.setClipRect(area, Qt::IntersectClip);
    }
    painter.setPen(platform::toQColor(colour));
    if (layout.shaped) {
        if (painter.font() != table.font()) painter.setFont(table.font());
        painter.drawStaticText(at, *layout.shaped);
    } else {
        painter.drawGlyphRun(at, layout.run);
    }
    if (cut) painter.restore();
}

// Looks for a table by equal font. When an eighth table would be exceeded, all tables are dropped.
// Each new table gets a new serial, so layouts made with a dropped table are rebuilt.
const GlyphTable& CListCtrlEx::glyphTableFor(const QFont& font) {
    for (const auto& table : glyphTables_)
        if (table->font() == font) return *table;
    if (glyphTables_.size() >= 8) glyphTables_.clear();  // fonts set again and again
    glyphTables_.push_back(std::make_unique<GlyphTable>(font, ++glyphTableSerial_));
    return *glyphTables_.back();
}

void CListCtrlEx::paintEvent(QPaintEvent* event) {
    QPainter screen(this);
    // Lets the next requested repaint take a fade step again.
    rideChecked_ = false;
    // The clock is read once per paint, so every flashing cell in this paint shows the same age.
    if (!flashingRows_.empty()) paintNow_ = clock_();
    const QRegion& dirty = event->region();
    const QRect bounds = dirty.boundingRect();
    const int total = totalWidth();
    const int top = rowsTop();
    const int first = scroll_->value();
    // Includes one more row than visibleRows, to cover a partly shown row at the bottom.
    const int lastVisible = std::min(rowCount(), first + visibleRows() + 1);
    std::vector<const GlyphTable*> tables;
    for (int c = 0; c < columnCount(); ++c) tables.push_back(&glyphTableFor(fontOfColumn(c)));
    for (int row = first; row < lastVisible; ++row) {
        const QRect rect = rowRect(row);
        // The cheap bounding-box test comes before the region test.
        if (rect.intersects(bounds) && dirty.intersects(rect)) drawRow(screen, row, dirty, tables);
    }
    // Only what no row covers is erased: below the last row and right of the last column.
    const int rowsBottom = top + (lastVisible - first) * rowHeight_;
    const QColor back = platform::toQColor(background_);
    if (rowsBottom < height())
        screen.fillRect(QRect(0, rowsBottom, width(), height() - rowsBottom).intersected(bounds),
                        back);
    // Where the last column ends on screen.
    const int right = inset_ + total - hscroll_->value();
    if (right < width())
        screen.fillRect(QRect(right, top, width() - right, rowsBottom - top).intersected(bounds),
                        back);
    // The border is painted after the rows, over the inset they leave.
    if (inset_ > 0) {
        screen.end();
        border_.paint(*this);
    }
}

void CListCtrlEx::keyPressEvent(QKeyEvent* event) {
    const int last = rowCount() - 1;
    const int from = selected_ < 0 ? -1 : selected_;
    int to = from;
    switch (event->key()) {
        case Qt::Key_Up:
            // With no selection, Up goes to the last row, Down to row 0, PageUp to row 0, and
            // PageDown one page down from row 0.
            to = from < 0 ? last : std::max(0, from - 1);
            break;
        case Qt::Key_Down:
            to = std::min(last, from + 1);
            break;
        case Qt::Key_PageUp:
            to = std::max(0, from - visibleRows());
            break;
        case Qt::Key_PageDown:
            to = std::min(last, std::max(0, from) + visibleRows());
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = last;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
    // An empty list, or a key that does not move the selection, reports nothing.
    if (last < 0 || to == from) return;
    selectRow(to);
    ensureVisible(to);
    if (onSelectionChanged) onSelectionChanged(selected_);
}

// A click reports a new selection, or a click that leaves no row selected; a click on the row
// already selected reports nothing.
void CListCtrlEx::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const int previous = selected_;
    selectRow(rowAt(static_cast<int>(event->position().y())));
    // A click below the last row clears the selection and reports -1, even when nothing was
    // selected.
    if (onSelectionChanged && (selected_ != previous || selected_ < 0))
        onSelectionChanged(selected_);
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = rowAt(static_cast<int>(event->position().y()));
    // A double click away from the rows reports -1 as a selection change, not as a double click.
    if (row < 0) {
        if (onSelectionChanged) onSelectionChanged(-1);
        return;
    }
    if (onDoubleClicked) onDoubleClicked(row);
}

// The row menu opens on a right click (pressed and released) or the menu key, at the selection.
void CListCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
    // Mouse menus open on release. contextMenuEvent handles only the keyboard.
    if (event->button() == Qt::RightButton && onContextMenu)
        onContextMenu(rowAt(static_cast<int>(event->position().y())),
                      event->globalPosition().toPoint());
}

void CListCtrlEx::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Keyboard || !onContextMenu) return;
    // With no selection, the menu opens at row 0's height and reports -1. In both cases it opens
    // 40 pixels in from the left edge.
    const QRect row = rowRect(std::max(selected_, 0));
    onContextMenu(selected_, mapToGlobal(QPoint(40, row.center().y())));
}

void CListCtrlEx::wheelEvent(QWheelEvent* event) {
    // A standard wheel notch of 120 scrolls 3 rows.
    scroll_->setValue(scroll_->value() - event->angleDelta().y() / 40);
}
