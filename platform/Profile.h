#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// One INI file read and written a key at a time, the way the desktop's profile calls do:
// section and key names match case-insensitively, values are trimmed and lose one pair of
// enclosing quotes, a missing file, section or key gives the default, and a write creates the
// file and section as needed. Names and values are GBK bytes; lines written end in CR LF.
// Writes replace the file in one step, so a reader never sees half a file.
class Profile {
  public:
    explicit Profile(std::filesystem::path file);

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback = {}) const;
    int readInt(std::string_view section, std::string_view key, int fallback) const;
    bool writeString(std::string_view section, std::string_view key, std::string_view value) const;
    // A file that is there but cannot be taken for INI lines: unreadable, holding NUL bytes (not
    // text), or with a key before the first section header (not this format, or cut short at the
    // front). Its keys read as their defaults; a missing or empty file is not damaged.
    bool damaged() const;

    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
};

}  // namespace platform
