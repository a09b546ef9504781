/*
 * Keeps the process's save-dialog presenter behind a mutex. askSavePath copies the presenter and
 * calls the copy outside the lock, so a presenter that blocks holds up no install or removal.
 * Scoped objects swap in a presenter and later put back the one they replaced.
 */
#include "platform/SaveDialog.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex presenterMutex;
SaveDialogPresenter& presenter() {
    static SaveDialogPresenter instance;
    return instance;
}

}  // namespace

std::optional<std::string> askSavePath(const SaveRequest& request) {
    SaveDialogPresenter current;
    {
        const std::lock_guard lock(presenterMutex);
        current = presenter();
    }
    return current ? current(request) : std::nullopt;
}

ScopedSaveDialogPresenter::ScopedSaveDialogPresenter(SaveDialogPresenter replacement) {
    const std::lock_guard lock(presenterMutex);
    previous_ = std::exchange(presenter(), std::move(replacement));
}

// Putting back the saved presenter restores the right one only when scopes end in the reverse
// order of their creation.
ScopedSaveDialogPresenter::~ScopedSaveDialogPresenter() {
    const std::lock_guard lock(presenterMutex);
    presenter() = std::move(previous_);
}

}  // namespace platform
