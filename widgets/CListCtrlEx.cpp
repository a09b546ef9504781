#include "widgets/CListCtrlEx.h"

#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

CListCtrlEx::CListCtrlEx(QWidget* parent)
    : QWidget(parent),
      header_(new CHeaderCtrlEx(this)),
      scroll_(new QScrollBar(Qt::Vertical, this)) {
    header_->setItems(&columns_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
    scroll_->hide();
}

common::ColorRef CListCtrlEx::blend(common::ColorRef a, common::ColorRef b, int p) {
    const auto channel = [&](int shift) {
        return static_cast<common::ColorRef>(
                   (p * ((a >> shift) & 0xff) + (100 - p) * ((b >> shift) & 0xff)) / 100)
               << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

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
    for (auto& [row, list] : colours_)
        list.insert(list.begin() + std::min<int>(index, static_cast<int>(list.size())),
                    defaultText_);
    columns_.insert(columns_.begin() + index, {caption, width});
    for (auto& row : rows_) row.insert(row.begin() + index, Cell{});
    header_->update();
    update();
}

void CListCtrlEx::insertRow(int index) {
    index = std::clamp(index, 0, rowCount());
    std::map<int, std::vector<common::ColorRef>> moved;
    for (auto& [row, list] : colours_) moved[row >= index ? row + 1 : row] = std::move(list);
    colours_ = std::move(moved);
    rows_.insert(rows_.begin() + index, std::vector<Cell>(columns_.size()));
    if (selected_ >= index) ++selected_;
    layoutChildren();
    update();
}

void CListCtrlEx::deleteRow(int index) {
    if (rows_.empty()) return;
    index = std::clamp(index, 0, rowCount() - 1);
    colours_.erase(index);
    std::map<int, std::vector<common::ColorRef>> moved;
    for (auto& [row, list] : colours_) moved[row > index ? row - 1 : row] = std::move(list);
    colours_ = std::move(moved);
    rows_.erase(rows_.begin() + index);
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    layoutChildren();
    update();
}

void CListCtrlEx::deleteAllRows() {
    colours_.clear();
    rows_.clear();
    selected_ = -1;
    layoutChildren();
    update();
}

void CListCtrlEx::setItemText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    Cell& cell = rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    cell.fromGbk = false;
    if (cell.text == text) return;
    cell.text = text;
    repaintRow(row);
}

void CListCtrlEx::setRowColours(int row, const std::vector<common::ColorRef>& colours) {
    if (rows_.empty() || columns_.empty() || row < 0) return;
    row = std::min(row, rowCount() - 1);
    auto& entry = colours_[row];
    if (entry == colours) return;
    entry = colours;
    repaintRow(row);
}

void CListCtrlEx::setRow(int row, std::span<const std::string> texts,
                         std::span<const common::ColorRef> colours) {
    if (row < 0 || row >= rowCount()) return;
    auto& cells = rows_[static_cast<size_t>(row)];
    bool changed = false;
    for (size_t c = 0; c < cells.size() && c < texts.size(); ++c) {
        // Unchanged bytes need no conversion: names stay, prices move.
        Cell& cell = cells[c];
        if (cell.fromGbk && cell.gbk == texts[c]) continue;
        changed = platform::assignFromGbk(cell.text, texts[c]) || changed;
        cell.gbk = texts[c];
        cell.fromGbk = true;
    }
    auto& entry = colours_[row];
    if (!std::equal(entry.begin(), entry.end(), colours.begin(), colours.end())) {
        entry.assign(colours.begin(), colours.end());
        changed = true;
    }
    if (changed) repaintRow(row);
}

QString CListCtrlEx::itemText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)].text;
}

std::optional<std::vector<common::ColorRef>> CListCtrlEx::rowColours(int row) const {
    const auto found = colours_.find(row);
    if (found == colours_.end()) return std::nullopt;
    return found->second;
}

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

QRect CListCtrlEx::rowRect(int row) const {
    const int top = header_->headerHeight() + (row - scroll_->value()) * rowHeight_;
    return {0, top, totalWidth(), rowHeight_};
}

int CListCtrlEx::rowAt(int y) const {
    if (y < header_->headerHeight()) return -1;
    const int row = (y - header_->headerHeight()) / rowHeight_ + scroll_->value();
    return row < rowCount() ? row : -1;
}

void CListCtrlEx::repaintRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    const QRect rect = rowRect(row);
    if (rect.bottom() >= header_->headerHeight() && rect.top() < height()) update(rect);
}

void CListCtrlEx::layoutChildren() {
    header_->setGeometry(0, 0, width(), header_->headerHeight());
    const int visible = std::max(1, (height() - header_->headerHeight()) / std::max(1, rowHeight_));
    const int maximum = std::max(0, rowCount() - visible);
    scroll_->setRange(0, maximum);
    scroll_->setPageStep(visible);
    scroll_->setVisible(maximum > 0);
    scroll_->setGeometry(width() - 16, header_->headerHeight(), 16,
                         height() - header_->headerHeight());
}

void CListCtrlEx::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void CListCtrlEx::drawRow(int row) {
    const int total = std::max(1, totalWidth());
    if (rowImage_.width() != total || rowImage_.height() != rowHeight_)
        rowImage_ =
            QImage(total, rowHeight_, QImage::Format_RGB32);  // re-made only when the width changes
    QPainter p(&rowImage_);
    const bool selected = row == selected_;
    if (!selected || selectionLook_ == -1) {
        p.fillRect(rowImage_.rect(), platform::toQColor(background_));
    } else if (selectionLook_ == 0) {
        p.fillRect(rowImage_.rect(),
                   platform::toQColor(blend(background_, selection_, blendPercent_)));
    } else {
        p.fillRect(rowImage_.rect(), platform::toQColor(selection_));
        p.fillRect(rowImage_.rect().adjusted(1, 1, -1, -1), platform::toQColor(background_));
    }
    const auto entry = colours_.find(row);
    int x = 0;
    for (int c = 0; c < columnCount(); ++c) {
        const int width = columns_[static_cast<size_t>(c)].width;
        const common::ColorRef colour =
            entry != colours_.end() && c < static_cast<int>(entry->second.size())
                ? entry->second[static_cast<size_t>(c)]
                : defaultText_;
        p.setPen(platform::toQColor(colour));
        if (c == specialColumn_ && specialFont_)
            p.setFont(*specialFont_);
        else if (cellFont_)
            p.setFont(*cellFont_);
        const QRect cell(x + 1, 1, width - 2, rowHeight_ - 2);
        p.drawText(cell, static_cast<int>(alignmentOf(cellFormat_)) | Qt::TextSingleLine,
                   rows_[static_cast<size_t>(row)][static_cast<size_t>(c)].text);
        x += width;
    }
}

void CListCtrlEx::paintEvent(QPaintEvent* event) {
    QPainter screen(this);
    const QRect dirty = event->rect();
    const int total = totalWidth();
    const int top = header_->headerHeight();
    const int first = scroll_->value();
    const int lastVisible =
        std::min(rowCount(), first + (height() - top) / std::max(1, rowHeight_) + 1);
    for (int row = first; row < lastVisible; ++row) {
        const QRect rect = rowRect(row);
        if (!rect.intersects(dirty)) continue;
        drawRow(row);
        screen.drawImage(rect.topLeft(), rowImage_);
    }
    // Only what no row covers is erased: below the last row and right of the last column.
    const int rowsBottom = top + (lastVisible - first) * rowHeight_;
    const QColor back = platform::toQColor(background_);
    if (rowsBottom < height())
        screen.fillRect(QRect(0, rowsBottom, width(), height() - rowsBottom).intersected(dirty),
                        back);
    if (total < width())
        screen.fillRect(QRect(total, top, width() - total, rowsBottom - top).intersected(dirty),
                        back);
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(static_cast<int>(event->position().y()));
    selectRow(row);
    if (onSelectionChanged) onSelectionChanged(selected_);
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = rowAt(static_cast<int>(event->position().y()));
    if (row < 0) {
        if (onSelectionChanged) onSelectionChanged(-1);
        return;
    }
    if (onDoubleClicked) onDoubleClicked(row);
}

void CListCtrlEx::wheelEvent(QWheelEvent* event) {
    scroll_->setValue(scroll_->value() - event->angleDelta().y() / 40);
}
