#pragma once

#include "client/net/LargeBuffers.h"
#include "client/net/Stamp.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// One deframed server message: the receipt stamp ("yyyymmdd hh:mm:ss", server time of day) and
// the body bytes, which live in the batch that holds the message.
struct InboundMessage {
    Stamp stamp;
    std::string_view body;
};

// Deframed messages in arrival order, their bodies side by side in one buffer: queueing a read's
// messages costs a copy of their bytes, not an allocation each.
class InboundBatch {
  public:
    void add(const Stamp& stamp, std::string_view body);
    // Appends the messages of `other`; takes them over whole when this batch is empty.
    void append(InboundBatch&& other);
    void clear();
    bool empty() const { return places_.empty(); }
    // Bytes the batch holds without growing.
    std::size_t capacity() const { return bytes_.capacity(); }
    std::size_t size() const { return places_.size(); }
    InboundMessage operator[](std::size_t i) const {
        const Place& p = places_[i];
        return {p.stamp, std::string_view(bytes_).substr(p.at, p.size)};
    }

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = InboundMessage;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = InboundMessage;
        const_iterator(const InboundBatch* batch, std::size_t i) : batch_(batch), i_(i) {}
        InboundMessage operator*() const { return (*batch_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

      private:
        const InboundBatch* batch_;
        std::size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, places_.size()}; }

  private:
    struct Place {
        std::size_t at;
        std::size_t size;
        Stamp stamp;
    };
    std::basic_string<char, std::char_traits<char>, LargeBufferAllocator<char>> bytes_;
    std::vector<Place> places_;
};

}  // namespace net
