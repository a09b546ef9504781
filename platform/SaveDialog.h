#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// What a save dialog is asked: a default file name and extension and the filter in the desktop's
// form ("Name(*.txt)|*.txt|All files(*.*)|*.*||"). The answer is the chosen path or nothing.
// The file need not exist: a save creates it.
struct SaveRequest {
    std::string defaultName;
    std::string defaultExtension;
    std::string filter;
};
using SaveDialogPresenter = std::function<std::optional<std::string>(const SaveRequest&)>;

// Asks the presenter of the process; without one the answer is nothing (no file is written).
std::optional<std::string> askSavePath(const SaveRequest& request);

// Installs a presenter for the lifetime of the object (tests install a sink that answers).
class ScopedSaveDialogPresenter {
  public:
    explicit ScopedSaveDialogPresenter(SaveDialogPresenter presenter);
    ~ScopedSaveDialogPresenter();
    ScopedSaveDialogPresenter(const ScopedSaveDialogPresenter&) = delete;
    ScopedSaveDialogPresenter& operator=(const ScopedSaveDialogPresenter&) = delete;

  private:
    SaveDialogPresenter previous_;
};

}  // namespace platform
