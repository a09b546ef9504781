#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The trader's own list of contracts (自选), in the order added, kept per user in the user's
// settings file (section "Watch", key "Codes": codes separated by commas).
class WatchList {
  public:
    static constexpr std::size_t kMostCodes = 500;

    // The list kept for a user: `damaged` when the stored value is not a list of codes. A damaged
    // value is kept under "CodesDamaged" and the list starts empty; nothing else in the file
    // changes.
    static WatchList load(const std::filesystem::path& file, bool& damaged);
    bool save(const std::filesystem::path& file) const;

    // Parses a stored value; false when it is not a list of codes.
    static bool parse(std::string_view value, std::vector<std::string>& codes);
    std::string value() const;

    bool add(const std::string& code);
    bool remove(const std::string& code);
    int indexOf(std::string_view code) const;
    bool contains(std::string_view code) const { return indexOf(code) >= 0; }
    const std::vector<std::string>& codes() const { return codes_; }
    int size() const { return static_cast<int>(codes_.size()); }

  private:
    std::vector<std::string> codes_;
};

// The settings file of one user in the user folder: the name travels hex-encoded in the file
// name, so no name reaches another path.
std::filesystem::path userSettingsFile(const std::string& userFolder, std::string_view user);

}  // namespace ui
