#pragma once

#include <string>
#include <string_view>

namespace pages {

// Writes an export where the trader chose; when it cannot be written (a read-only folder, a full
// disk) the trader is told which file failed. False then.
bool saveExport(const std::string& path, std::string_view text);

}  // namespace pages
