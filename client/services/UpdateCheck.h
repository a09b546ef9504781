#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// What the update check needs of the login window. Safe from any thread.
class UpdateWindow {
  public:
    virtual ~UpdateWindow() = default;
    virtual void showStatus(const std::string& text) = 0;  // UTF-8
    virtual void setProgress(int percent) = 0;
    virtual void setControlsEnabled(bool enabled) = 0;  // true: the window is ready again
};

// Compares dot-separated version numbers part by part ("1.10" > "1.9", "1.0" == "1"); -1, 0, 1.
int compareVersions(std::string_view a, std::string_view b);
// The value after "=" on the first line of the list that contains "Version" (trimmed).
std::string remoteVersionOf(std::string_view list);

struct UpdateSettings {
    std::string listUrl;       // Config.ini [Update] UpdateListUrl
    std::string localVersion;  // UpdateList.ini [Update] Version of the program folder
    std::string downloadPath;  // the program's temp/ folder + "QuodeskUpdate.ini"
    std::string updaterPath;   // the program folder + "update"
    long connectTimeoutMs = 3000;
    long transferTimeoutMs = 10000;
    std::size_t maxListBytes = 64 * 1024;
};

enum class UpdateOutcome { Unreachable, Current, UpdaterStarted, UpdaterFailed };

// The update check of the login window: downloads the list (its lines go, each followed by "\n",
// into a file created anew that never follows a link), and when it names a newer version starts
// the updater by its full path without a shell. `reportStartFailure` gets the error number of an
// updater that cannot start; the window is ready again then, as after every other outcome but a
// started updater.
UpdateOutcome runUpdateCheck(const UpdateSettings& settings, UpdateWindow& window,
                             const std::function<void(int)>& reportStartFailure,
                             const std::function<void()>& pause);

// The list at the address, or nothing when the address is empty, the transfer fails, the status
// is not 200 or the list is longer than `maxBytes`.
std::optional<std::string> downloadList(const UpdateSettings& settings);

}  // namespace services
