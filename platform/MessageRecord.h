#pragma once

#include "platform/MessageSink.h"

#include <cstdint>

namespace platform {

inline constexpr unsigned kKeyDownMessage = 256;

// A message as the window thread's loop saw it, handed to plug-ins that pre-translate keys:
// the window it was for, its number and parameters (for a key, wParam is the key code: 38 up,
// 40 down, 37 left, 39 right, 27 Escape, 13 Enter), its time and the pointer's position.
struct MessageRecord {
    const void* window = nullptr;
    unsigned message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::uint32_t time = 0;
    int x = 0;
    int y = 0;
};

}  // namespace platform
