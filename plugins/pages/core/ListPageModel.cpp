/*
 * Keeps a list page's cells as text rows, one cell per column, and applies the host's row updates
 * to them. From those cells it derives each cell's colour, the chosen row's text, the whole rows
 * text and the export file's text. apply returns the row the list control should then change, or
 * -1 when there is none. Exports are written with \r\n line ends, and a file whose write fails is
 * removed.
 */
#include "plugins/pages/core/ListPageModel.h"

#include "common/Numbers.h"
#include "common/TextCodec.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pages {
namespace {

// Pads on the left to 15 bytes, so "abc" gets 12 spaces. A text of 15 bytes or more is kept whole
// with no space before it.
std::string padded(std::string_view text) {
    char spaces[16] = {};
    const std::size_t pad = text.size() < 15 ? 15 - text.size() : 0;
    std::fill_n(spaces, pad, ' ');
    return std::string(spaces, pad) + std::string(text);
}

}  // namespace

// Texts are compared as GBK bytes; any text its rule doesn't name gets kBlack.
common::ColorRef colourOf(ColourRule rule, std::string_view text) {
    switch (rule) {
        case ColourRule::BuySell:
            if (text == common::gbk("买")) return kRed;
            if (text == common::gbk("卖")) return kGreen;
            return kBlack;
        case ColourRule::Profit:
            // Zero counts with the positives, so both give kRed.
            return common::leadingNumber(text) >= 0 ? kRed : kGreen;
        case ColourRule::OrderState:
            if (text == common::gbk("已成交") || text == common::gbk("已作废")) return kRed;
            if (text == common::gbk("已下单")) return kGreen;
            return kBlack;
        case ColourRule::None:
            break;
    }
    return kBlack;
}

ListPageModel::ListPageModel(std::vector<ListColumn> columns) : columns_(std::move(columns)) {}

int ListPageModel::apply(const PageRowUpdate& update) {
    const auto rowCount = static_cast<std::int32_t>(rows_.size());
    switch (update.operation) {
        case kInsertRow:
            // row may equal the count, which appends: with 3 rows, row 3 is accepted and row 4 is
            // refused.
            if (update.row < 0 || update.row > rowCount) return -1;
            // A new row has one empty cell per column, so kSetCell, rowColours and joinedRow can
            // index any column.
            rows_.insert(rows_.begin() + update.row, std::vector<std::string>(columns_.size()));
            return update.row;
        case kSetCell:
            if (update.row < 0 || update.row >= rowCount || update.column < 0 ||
                update.column >= static_cast<std::int32_t>(columns_.size()))
                return -1;
            rows_[static_cast<std::size_t>(update.row)][static_cast<std::size_t>(update.column)] =
                update.text;
            return update.row;
        case kDeleteRow:
            if (update.row >= 0 && update.row < rowCount) rows_.erase(rows_.begin() + update.row);
            // Deletion returns -1 whether or not a row was removed.
            return -1;
        case kDeleteAll:
            rows_.clear();
            return -1;
        default:
            return -1;
    }
}

std::vector<common::ColorRef> ListPageModel::rowColours(int row) const {
    std::vector<common::ColorRef> colours(columns_.size(), kBlack);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return colours;
    for (std::size_t c = 0; c < columns_.size(); ++c)
        colours[c] = colourOf(columns_[c].rule, rows_[static_cast<std::size_t>(row)][c]);
    return colours;
}

std::string ListPageModel::joinedRow(int row) const {
    std::string text;
    if (row < 0 || row >= static_cast<int>(rows_.size())) return text;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (c > 0) text += ',';
        text += rows_[static_cast<std::size_t>(row)][c];
    }
    return text;
}

std::string ListPageModel::allRows() const {
    std::string text;
    // Each row is followed by ";", so rows "a,b" and "c,d" give "a,b;c,d;"; with no rows the text
    // is empty.
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) text += joinedRow(row) + ";";
    return text;
}

std::string ListPageModel::exportText() const {
    std::string text;
    // Captions are converted to GBK so that they pad by bytes just as the cells do; a blank line
    // then separates them from the rows.
    for (const ListColumn& column : columns_) text += padded(common::gbk(column.caption));
    text += "\n\n";
    for (const auto& row : rows_) {
        for (const std::string& cell : row) text += padded(cell);
        text += "\n";
    }
    return text;
}

std::string exportFileName(std::string_view base, const std::tm& local) {
    char stamp[32];
    // The stamp is "_", the date as digits, "_", then the time as digits.
    std::strftime(stamp, sizeof stamp, "_%Y%m%d_%H%M%S", &local);
    return std::string(base) + stamp + ".txt";
}

bool writeExportFile(const std::string& path, std::string_view text) {
    // Binary mode lets the \r\n built here reach the file unchanged, and trunc replaces any
    // earlier file of that name.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    std::string out;
    // Reserves about one extra byte per 16 for the added \r characters.
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    file << out;
    // Most of an export sits in the stream's buffer until the close: a full disk refuses it only
    // then, so the close decides. A file that did not take all its bytes is not left behind as if
    // it were the export (a device such as /dev/full is not ours to remove).
    file.close();
    if (file) return true;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return false;
}

}  // namespace pages
