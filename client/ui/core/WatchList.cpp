/*
 * Keeps the watch list as codes in insertion order and stores it as one comma-separated profile
 * value: load reads it through parse, and save writes the join from value. Codes are 1 to 32 ASCII
 * letters, digits, '.', '_' or '-', so none can hold a comma.
 */
#include "client/ui/core/WatchList.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cctype>

namespace ui {
namespace {

constexpr std::string_view kSection = "Watch";
constexpr std::string_view kKey = "Codes";
constexpr std::size_t kLongestCode = 32;

bool isCode(std::string_view code) {
    return !code.empty() && code.size() <= kLongestCode &&
           std::all_of(code.begin(), code.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ||
                      c == '-';
           });
}

}  // namespace

// A repeated code is dropped and a trailing comma ends the list. An empty code between commas, a
// leading comma, a bad code, or any code read once 500 are held (even a repeat) fails the whole
// value. Example: "A,A," gives ["A"]. An empty value is an empty list.
bool WatchList::parse(std::string_view value, std::vector<std::string>& codes) {
    codes.clear();
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view code = value.substr(0, comma);
        if (!isCode(code) || codes.size() == kMostCodes) return false;
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.emplace_back(code);
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    return true;
}

std::string WatchList::value() const {
    std::string joined;
    for (const std::string& code : codes_) {
        if (!joined.empty()) joined += ',';
        joined += code;
    }
    return joined;
}

WatchList WatchList::load(const std::filesystem::path& file, bool& damaged) {
    const platform::Profile profile(file);
    const std::string stored = profile.readString(kSection, kKey);
    WatchList list;
    // The damaged value is copied under CodesDamaged while Codes is left as it was, so only the
    // next save replaces it.
    damaged = !parse(stored, list.codes_);
    if (damaged) {
        list.codes_.clear();
        profile.writeString(kSection, "CodesDamaged", stored);
    }
    return list;
}

bool WatchList::save(const std::filesystem::path& file) const {
    return platform::Profile(file).writeString(kSection, kKey, value());
}

bool WatchList::add(const std::string& code) {
    // Refuses a bad code, a code already held, or any addition to a full list, leaving the list
    // unchanged.
    if (!isCode(code) || contains(code) || codes_.size() == kMostCodes) return false;
    codes_.push_back(code);
    return true;
}

bool WatchList::remove(const std::string& code) {
    const int index = indexOf(code);
    if (index < 0) return false;
    codes_.erase(codes_.begin() + index);
    return true;
}

int WatchList::indexOf(std::string_view code) const {
    const auto found = std::find(codes_.begin(), codes_.end(), code);
    return found == codes_.end() ? -1 : static_cast<int>(found - codes_.begin());
}

// Each byte becomes two lower-case hex digits, so the file name holds only hex digits: user "ab"
// gives user-6162.ini, and an empty user gives user-.ini.
std::filesystem::path userSettingsFile(const std::string& userFolder, std::string_view user) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "user-";
    for (const char c : user) {
        const auto byte = static_cast<unsigned char>(c);
        name += kHex[byte >> 4];
        name += kHex[byte & 15];
    }
    return std::filesystem::path(userFolder) / (name + ".ini");
}

}  // namespace ui
