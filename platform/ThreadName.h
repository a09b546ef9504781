#pragma once

#include <pthread.h>

namespace platform {

// Names the calling thread for ps, top, debuggers and the thread counts (at most 15 bytes).
inline void nameThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

}  // namespace platform
