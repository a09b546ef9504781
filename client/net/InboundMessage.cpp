/*
 * Holds message bodies back to back in bytes_ with an offset, size and stamp each, so views are
 * built on demand.
 */
#include "client/net/InboundMessage.h"

#include <utility>

namespace net {

void InboundBatch::add(const Stamp& stamp, std::string_view body) {
    places_.push_back({bytes_.size(), body.size(), stamp});
    bytes_.append(body);
}

void InboundBatch::append(InboundBatch&& other) {
    // An empty batch swaps buffers, keeping the other's storage; otherwise each offset shifts by
    // this batch's byte count.
    if (empty()) {
        std::swap(bytes_, other.bytes_);
        std::swap(places_, other.places_);
        other.clear();
        return;
    }
    const std::size_t shift = bytes_.size();
    bytes_.append(other.bytes_);
    for (Place place : other.places_) {
        place.at += shift;
        places_.push_back(place);
    }
    other.clear();
}

void InboundBatch::clear() {
    bytes_.clear();
    places_.clear();
}

}  // namespace net
