/*
 * Reads and edits INI files line by line under one process-wide mutex. readLines splits the file,
 * and find locates the section, its last content line and the first matching key. lookup takes the
 * value from that key line. writeString edits the line vector in memory and replaces the whole
 * file in one step. damaged checks the file's status and bytes without changing anything.
 */
#include "platform/Profile.h"

#include "platform/AtomicFile.h"

#include "common/Numbers.h"

#include <unistd.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// Profile calls of one process are serialised, as the desktop serialises them.
std::mutex profileMutex;

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive on ASCII letters only; the trail byte of a GBK character is compared as is.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto byte = static_cast<unsigned char>(a[i]);
        // A byte in 0x81–0xfe opens a two-byte GBK character: both bytes must match exactly and
        // the pair is skipped, so a trail byte that looks like an ASCII letter is not folded. "Ab"
        // and "aB" match; a last lead byte with nothing after it is compared alone.
        if (byte >= 0x81 && byte <= 0xfe && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

struct Line {
    std::string text;  // without its line end
};

std::vector<Line> readLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<Line> lines;
    std::string text;
    // A missing or unreadable file gives a failed stream and no lines. The CR of a CR LF ending is
    // dropped here, and writeAtomically adds it back.
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({std::move(text)});
    }
    return lines;
}

std::optional<std::string_view> sectionName(std::string_view line) {
    line = common::trimBlanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after the closing bracket is ignored: "[ Main ] ;x" gives "Main".
    return common::trimBlanks(line.substr(1, close - 1));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// The views point into line, which must outlive the result.
std::optional<KeyValue> keyValue(std::string_view line) {
    const std::string_view trimmed = common::trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
    const size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view value = common::trimBlanks(trimmed.substr(eq + 1));
    // One matching pair of quotes is stripped after trimming: Name = "a b"  gives key Name and
    // value a b, with the inner blank kept.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return KeyValue{common::trimBlanks(trimmed.substr(0, eq)), value};
}

struct Found {
    std::optional<size_t> sectionLine;  // header line of the section
    size_t sectionEnd = 0;              // one past its last non-empty line
    std::optional<size_t> keyLine;
};

Found find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Found found;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i].text)) {
            if (inside) break;  // the section ended; a repeated section later is not merged
            inside = sameName(*name, section);
            if (inside) {
                found.sectionLine = i;
                found.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside) continue;
        // sectionEnd follows the last non-empty line, so an inserted key lands right after the
        // section's content and ahead of the blank lines before the next header.
        if (!common::trimBlanks(lines[i].text).empty()) found.sectionEnd = i + 1;
        const auto kv = keyValue(lines[i].text);
        // Only the first matching key counts; later duplicates are never read or rewritten.
        if (kv && !found.keyLine && sameName(kv->key, key)) found.keyLine = i;
    }
    return found;
}

bool writeAtomically(const std::filesystem::path& file, const std::vector<Line>& lines) {
    std::string bytes;
    // Every line, the last included, ends in CR LF.
    for (const Line& line : lines) bytes.append(line.text).append("\r\n");
    return replaceFileAtomically(file.string(), bytes);
}

std::optional<std::string> lookup(const std::filesystem::path& file, std::string_view section,
                                  std::string_view key) {
    std::lock_guard lock(profileMutex);
    const std::vector<Line> lines = readLines(file);
    const Found found = find(lines, section, key);
    if (!found.keyLine) return std::nullopt;
    // The value is copied while lines still owns the text the views point into.
    return std::string(keyValue(lines[*found.keyLine].text)->value);
}

bool linesDamaged(const std::string& bytes) {
    if (bytes.find('\0') != std::string::npos) return true;
    std::istringstream in(bytes);
    std::string line;
    // Blank and comment lines may come before the first header. The first header makes the file
    // sound, and a key line before any header makes it damaged. A file with neither is not
    // damaged.
    while (std::getline(in, line)) {
        if (sectionName(line)) return false;  // what follows belongs to sections
        if (keyValue(line)) return true;
    }
    return false;
}

}  // namespace

Profile::Profile(std::filesystem::path file) : file_(std::move(file)) {}

std::string Profile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    return lookup(file_, section, key).value_or(std::string(fallback));
}

int Profile::readInt(std::string_view section, std::string_view key, int fallback) const {
    const auto text = lookup(file_, section, key);
    // A present key is always converted from its text; only a missing key gives fallback.
    return text ? static_cast<int>(common::leadingInteger(*text)) : fallback;
}

bool Profile::writeString(std::string_view section, std::string_view key,
                          std::string_view value) const {
    std::lock_guard lock(profileMutex);
    std::vector<Line> lines = readLines(file_);
    const Found found = find(lines, section, key);
    // The caller's spelling of the key is used only when the key is new.
    std::string entry = std::string(key) + "=" + std::string(value);
    if (found.keyLine) {  // the key keeps the spelling the file already has
        const std::string_view stored = keyValue(lines[*found.keyLine].text)->key;
        lines[*found.keyLine].text = std::string(stored) + "=" + std::string(value);
    } else if (found.sectionLine) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(found.sectionEnd),
                     {std::move(entry)});
    } else {
        // With no such section, the header and entry are appended: an empty or missing file
        // becomes "[S]" and "K=V".
        lines.push_back({"[" + std::string(section) + "]"});
        lines.push_back({std::move(entry)});
    }
    return writeAtomically(file_, lines);
}

bool Profile::damaged() const {
    std::lock_guard lock(profileMutex);
    std::error_code error;
    const auto status = std::filesystem::status(file_, error);
    // Absence is checked before the error code, so a missing file is not damaged; any other status
    // error, or a path that is no regular file, counts as damaged.
    if (status.type() == std::filesystem::file_type::not_found) return false;
    if (error || !std::filesystem::is_regular_file(status)) return true;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return true;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A read error partway through also counts as damaged.
    return in.bad() || linesDamaged(bytes);
}

}  // namespace platform
