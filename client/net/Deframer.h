#pragma once

#include "client/net/LargeBuffers.h"

#include <cstddef>
#include <string_view>

namespace net {

// Cuts the byte stream of a typed link into frames "^^" length "~~" body. Bytes before the first
// "^^" are dropped; a stream with a misplaced "~~", a length text longer than 32 characters, a
// length text that is not a decimal number or one above the link's longest body is corrupt and
// everything buffered is dropped. The buffer starts at 256 bytes and doubles; consumed frames are
// taken off the front without moving the rest until the buffer must grow. Once a huge frame is
// taken, the next read shrinks the buffer back to what its bytes need.
class Deframer {
  public:
    static constexpr std::size_t kInitialCapacity = 256;
    static constexpr std::size_t kMaxLengthText = 32;
    static constexpr std::size_t kMaxBody = 16u << 20;  // 16 MiB

    // `maxBody` (at most kMaxBody) is the longest body a link of this kind may send.
    explicit Deframer(std::size_t maxBody = kMaxBody);
    ~Deframer();
    Deframer(Deframer&&) noexcept;
    Deframer& operator=(Deframer&&) noexcept;

    // Appends one read's bytes; then next() hands out the complete bodies in order.
    void append(const char* data, std::size_t length);
    // The next complete body, valid until the next call; false when none is complete.
    bool next(std::string_view& body);

    // Both steps at once: sink(body) for every body the read completes.
    template <typename Sink>
    void feed(const char* data, std::size_t length, Sink&& sink) {
        if (length == 0) return;
        append(data, length);
        std::string_view body;
        while (next(body)) sink(body);
    }

    // Forgets every buffered byte: a new connection starts a new stream.
    void reset() { clear(); }

    std::size_t buffered() const { return end_ - begin_; }
    std::size_t capacity() const { return capacity_; }
    // Count of times buffered bytes were dropped as corrupt or as leading garbage.
    std::size_t discards() const { return discards_; }

  private:
    bool plainFrame(std::string_view bytes, std::size_t& lengthEnd, std::size_t& bodyLength) const;
    bool take(std::string_view bytes, std::size_t lengthEnd, std::size_t bodyLength,
              std::string_view& body);
    void clear();
    void release(std::size_t incoming);
    std::string_view view() const { return {buffer_.get() + begin_, end_ - begin_}; }

    std::size_t maxBody_;
    LargeBytes buffer_;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t discards_ = 0;
    bool pendingRelease_ = false;
};

}  // namespace net
