/*
 * Routes message boxes to one process-wide presenter that scoped objects swap in and restore,
 * falling back to stderr.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// The one presenter of the process, as the desktop has one way of showing a message box.
std::mutex presenterMutex;
MessageBoxPresenter& presenter() {
    static MessageBoxPresenter instance;
    return instance;
}

}  // namespace

int messageBox(std::string_view text, BoxButtons buttons, std::string_view caption) {
    MessageBoxPresenter current;
    {
        std::lock_guard lock(presenterMutex);
        // Copied under the lock and called outside it, so a presenter may itself show a box or
        // install another presenter without deadlock.
        current = presenter();
    }
    if (current) return current(std::string(text), std::string(caption), buttons);
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return kIdOk;
}

ScopedMessageBoxPresenter::ScopedMessageBoxPresenter(MessageBoxPresenter replacement) {
    std::lock_guard lock(presenterMutex);
    // Nested scopes restore in reverse order, each putting back what it replaced.
    previous_ = std::exchange(presenter(), std::move(replacement));
}

ScopedMessageBoxPresenter::~ScopedMessageBoxPresenter() {
    std::lock_guard lock(presenterMutex);
    presenter() = std::move(previous_);
}

}  // namespace platform
