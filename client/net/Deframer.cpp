#include "client/net/Deframer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace net {
namespace {
constexpr std::size_t kKeptCapacity = 1u << 20;
}

Deframer::Deframer(std::size_t maxBody) : maxBody_(std::min(maxBody, kMaxBody)) {}
Deframer::~Deframer() = default;
Deframer::Deframer(Deframer&&) noexcept = default;
Deframer& Deframer::operator=(Deframer&&) noexcept = default;

void Deframer::clear() {
    buffer_.reset();
    capacity_ = begin_ = end_ = 0;
}

void Deframer::append(const char* data, std::size_t length) {
    if (pendingRelease_) {
        pendingRelease_ = false;
        release(length);
    }
    const std::size_t live = end_ - begin_;
    if (end_ + length > capacity_) {
        if (live + length <= capacity_) {
            std::memmove(buffer_.get(), buffer_.get() + begin_, live);
        } else {
            std::size_t grown = capacity_ == 0 ? kInitialCapacity : capacity_;
            while (grown < live + length) grown *= 2;
            auto bigger = makeLargeBytes(grown);
            if (live > 0) std::memcpy(bigger.get(), buffer_.get() + begin_, live);
            buffer_ = std::move(bigger);
            capacity_ = grown;
        }
        begin_ = 0;
        end_ = live;
    }
    std::memcpy(buffer_.get() + end_, data, length);
    end_ += length;
}

// After a huge frame the buffer goes back to the size the bytes at hand need: one oversized
// frame must not keep its storage for the rest of the connection.
void Deframer::release(std::size_t incoming) {
    const std::size_t live = end_ - begin_;
    if (live == 0) {
        clear();
        return;
    }
    if (live + incoming > kKeptCapacity) return;
    std::size_t size = kInitialCapacity;
    while (size < live + incoming) size *= 2;
    auto smaller = makeLargeBytes(size);
    std::memcpy(smaller.get(), buffer_.get() + begin_, live);
    buffer_ = std::move(smaller);
    capacity_ = size;
    begin_ = 0;
    end_ = live;
}

// The usual frame, "^^" digits "~~" right at the start: read without a search. False when the
// bytes start otherwise (or the length text is long or large), and the rule decides.
bool Deframer::plainFrame(std::string_view bytes, std::size_t& lengthEnd,
                          std::size_t& bodyLength) const {
    if (bytes.size() < 4 || bytes[0] != '^' || bytes[1] != '^') return false;
    std::size_t i = 2;
    std::size_t length = 0;
    const std::size_t digitsEnd = std::min(bytes.size(), 2 + kMaxLengthText);
    for (unsigned digit; i < digitsEnd && (digit = static_cast<unsigned char>(bytes[i]) - '0') < 10;
         ++i) {
        length = length * 10 + digit;
        if (length > maxBody_) return false;
    }
    if (i + 1 >= bytes.size() || bytes[i] != '~' || bytes[i + 1] != '~') return false;
    lengthEnd = i;
    bodyLength = length;
    return true;
}

bool Deframer::next(std::string_view& body) {
    while (begin_ < end_) {
        const std::string_view bytes = view();
        std::size_t lengthEnd = 0;
        std::size_t bodyLength = 0;
        if (plainFrame(bytes, lengthEnd, bodyLength))
            return take(bytes, lengthEnd, bodyLength, body);
        const size_t start = bytes.find("^^");
        if (start == std::string_view::npos) {
            // Keep a lone "^" at the very end: it may be the first half of the next start mark.
            const bool halfMark = bytes.back() == '^';
            if (bytes.size() > (halfMark ? 1u : 0u)) ++discards_;
            if (halfMark) {
                begin_ = end_ - 1;
            } else {
                clear();
            }
            return false;
        }
        if (start > 0) {
            ++discards_;
            begin_ += start;
            continue;
        }
        lengthEnd = bytes.find("~~");
        if (lengthEnd == std::string_view::npos) {
            // Header incomplete; a length text that is already too long cannot become valid.
            if (bytes.size() > 2 + kMaxLengthText + 1) {
                ++discards_;
                clear();
            }
            return false;
        }
        const std::string_view lengthText = bytes.substr(2, lengthEnd < 2 ? 0 : lengthEnd - 2);
        bool corrupt = lengthEnd < 2 || lengthText.size() > kMaxLengthText;
        for (const char c : lengthText) {
            if (corrupt) break;
            if (c < '0' || c > '9') {
                corrupt = true;
                break;
            }
            bodyLength = bodyLength * 10 + static_cast<std::size_t>(c - '0');
            corrupt = bodyLength > maxBody_;
        }
        if (corrupt) {
            ++discards_;
            clear();
            return false;
        }
        return take(bytes, lengthEnd, bodyLength, body);
    }
    return false;
}

// The frame whose "~~" is at `lengthEnd`, when its body is all here.
bool Deframer::take(std::string_view bytes, std::size_t lengthEnd, std::size_t bodyLength,
                    std::string_view& body) {
    const std::size_t frameLength = lengthEnd + 2 + bodyLength;
    if (bytes.size() < frameLength) return false;
    body = bytes.substr(lengthEnd + 2, bodyLength);
    begin_ += frameLength;
    // Nothing left: the next read starts an empty buffer. The storage is kept for it (the body
    // stays readable until the next append) unless one huge frame made it large; then the next
    // append gives it back, also when a part of the next frame is already here.
    if (begin_ == end_) begin_ = end_ = 0;
    if (capacity_ > kKeptCapacity) pendingRelease_ = true;
    return true;
}

}  // namespace net
