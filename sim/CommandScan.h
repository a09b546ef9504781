#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

// Finds where command words begin in a client's growing buffer, looking at each byte once: a
// client trickling its bytes costs in proportion to what it sends. A position whose rest could
// still grow into a command word is looked at again when more bytes come.
class CommandScan {
  public:
    explicit CommandScan(std::span<const std::string_view> keywords) : keywords_(keywords) {}

    // Looks at the bytes of `buffer` not looked at before.
    void scan(std::string_view buffer);
    // The first `count` bytes of the buffer were taken off its front.
    void dropFront(std::size_t count);
    void clear();

    const std::vector<std::size_t>& starts() const { return starts_; }
    // Positions examined so far, for the cost check.
    std::size_t examined() const { return examined_; }

  private:
    std::span<const std::string_view> keywords_;
    std::size_t scanned_ = 0;
    std::vector<std::size_t> starts_;
    std::size_t examined_ = 0;
};

}  // namespace sim
