#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pages {

// The order form's own checks, so that nothing malformed leaves it. Each gives the trader's
// message (UTF-8) for a text that will not do, or nothing.
std::optional<std::string> quantityProblem(std::string_view quantity);
std::optional<std::string> priceProblem(std::string_view price, int precision);
// A text holding a character that separates fields of a command ("|", "@", "#", ";", ",").
bool holdsSeparator(std::string_view text);

}  // namespace pages
