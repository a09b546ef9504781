#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace net {

// A receipt stamp "yyyymmdd hh:mm:ss", kept inline: every queued message and every tick carries
// one, and the market link's hot path must not allocate for it.
class Stamp {
  public:
    static constexpr std::size_t kCapacity = 23;

    Stamp() = default;
    Stamp(std::string_view text)
        : size_(static_cast<std::uint8_t>(std::min(text.size(), kCapacity))) {
        std::copy_n(text.data(), size_, text_.data());
    }
    Stamp(const char* text) : Stamp(std::string_view(text)) {}
    Stamp(const std::string& text) : Stamp(std::string_view(text)) {}

    std::string_view view() const { return {text_.data(), size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    bool empty() const { return size_ == 0; }

    friend bool operator==(const Stamp& a, const Stamp& b) { return a.view() == b.view(); }
    friend bool operator==(const Stamp& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const Stamp& a, const char* b) {
        return a.view() == std::string_view(b);
    }
    friend std::ostream& operator<<(std::ostream& out, const Stamp& s) { return out << s.view(); }

  private:
    std::array<char, kCapacity> text_{};
    std::uint8_t size_ = 0;
};

}  // namespace net
