#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// OkCancelDefaultCancel asks before something that cannot be taken back: 取消 is the default
// button, so Enter does not confirm by accident.
enum class BoxButtons { Ok, OkCancel, OkCancelDefaultCancel };
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr std::string_view kAppCaption = "Velmora";

// Texts are UTF-8. The presenter decides how a box is shown: the program installs a dialog,
// tests install a recorder, and without one the text goes to stderr and the answer is OK.
using MessageBoxPresenter =
    std::function<int(const std::string& text, const std::string& caption, BoxButtons buttons)>;

int messageBox(std::string_view text, BoxButtons buttons = BoxButtons::Ok,
               std::string_view caption = kAppCaption);

// Installs a presenter for the lifetime of the object and restores the previous one after.
class ScopedMessageBoxPresenter {
  public:
    explicit ScopedMessageBoxPresenter(MessageBoxPresenter presenter);
    ~ScopedMessageBoxPresenter();
    ScopedMessageBoxPresenter(const ScopedMessageBoxPresenter&) = delete;
    ScopedMessageBoxPresenter& operator=(const ScopedMessageBoxPresenter&) = delete;

  private:
    MessageBoxPresenter previous_;
};

}  // namespace platform
