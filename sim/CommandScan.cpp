/*
 * Records where keywords start in a buffer, resuming where the last scan stopped. It halts at a
 * tail that could still grow into a keyword, so that position is scanned again once more bytes
 * arrive.
 */
#include "sim/CommandScan.h"

#include <algorithm>

namespace sim {

void CommandScan::scan(std::string_view buffer) {
    std::size_t at = scanned_;
    for (; at < buffer.size(); ++at) {
        ++examined_;
        const std::string_view rest = buffer.substr(at);
        bool found = false, partial = false;
        for (const std::string_view keyword : keywords_) {
            found = rest.starts_with(keyword);
            if (found) break;
            partial = partial || keyword.starts_with(rest);
        }
        if (found)
            starts_.push_back(at);
        else if (partial)
            break;
    }
    scanned_ = at;
}

void CommandScan::dropFront(std::size_t count) {
    // Starts before count are gone and the rest shift left: starts {2,9} with count 5 give {4}.
    scanned_ -= std::min(count, scanned_);
    std::erase_if(starts_, [count](std::size_t s) { return s < count; });
    for (std::size_t& s : starts_) s -= count;
}

void CommandScan::clear() {
    scanned_ = 0;
    starts_.clear();
}

}  // namespace sim
