// The deframer and the link inbox: any byte stream, cut into reads at positions the input
// chooses, must neither crash nor let the buffer outgrow what a frame may need.
#include "client/net/Deframer.h"
#include "client/net/LinkInbox.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    net::Deframer deframer;
    std::size_t delivered = 0;
    for (std::size_t at = 0; at < length; at += step) {
        const std::size_t n = std::min(step, length - at);
        deframer.feed(bytes + at, n, [&](std::string_view body) { delivered += body.size(); });
        // A waiting frame never needs more than its header, its body and one read.
        if (deframer.buffered() > length + 1) std::abort();
    }
    if (delivered > length) std::abort();

    net::LinkInbox inbox;
    inbox.receive(bytes, length, "20161201 09:30:00");
    for (const auto& message : inbox.takeAll())
        if (message.body.size() > length) std::abort();
    return 0;
}
