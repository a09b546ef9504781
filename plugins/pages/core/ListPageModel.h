#pragma once

#include "common/ColorRef.h"
#include "plugins/pages/core/DeskRecords.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace pages {

inline constexpr common::ColorRef kRed = 0x0000FF;  // as the pages' colour rules name it
inline constexpr common::ColorRef kGreen = 0x008000;
inline constexpr common::ColorRef kBlack = 0x000000;

// How a column colours its text: not at all, "买" red and "卖" green, a number red from 0 up and
// green below, or by the order state.
enum class ColourRule { None, BuySell, Profit, OrderState };

struct ListColumn {
    const char* caption;  // UTF-8
    int width;
    ColourRule rule = ColourRule::None;
};

// The rows of a list page as the host fills them cell by cell, with the colours of each row, the
// chosen-row and all-rows texts the page sends, and the export text. Texts are GBK.
class ListPageModel {
  public:
    explicit ListPageModel(std::vector<ListColumn> columns);

    // Applies a row update; returns the row whose cells changed (its colours are recomputed), or
    // -1. Rows and columns that do not exist are left alone.
    int apply(const PageRowUpdate& update);

    const std::vector<ListColumn>& columns() const { return columns_; }
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    std::vector<common::ColorRef> rowColours(int row) const;
    // The cells of a row joined by ",", or empty for no row.
    std::string joinedRow(int row) const;
    // Every row joined by "," and followed by ";".
    std::string allRows() const;
    // Each caption as "%15s", "\n\n", then each row's cells as "%15s" and "\n" (GBK).
    std::string exportText() const;

  private:
    std::vector<ListColumn> columns_;
    std::vector<std::vector<std::string>> rows_;
};

common::ColorRef colourOf(ColourRule rule, std::string_view text);

// "<base>_%Y%m%d_%H%M%S.txt" of the local time.
std::string exportFileName(std::string_view base, const std::tm& local);
// Writes the text with every "\n" as CR LF, creating or truncating the file; false on failure.
bool writeExportFile(const std::string& path, std::string_view text);

}  // namespace pages
