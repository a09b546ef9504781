/*
 * Looks for a newer version. It downloads a list text with a size cap, keeps a line-normalised
 * copy on disk, reads the remote version from the list and compares it with the local one. When
 * the remote is newer, it starts the updater program. runUpdateCheck drives the window's status
 * text, progress and controls along the way, and returns one of four outcomes. compareVersions
 * compares dot-separated parts one pair at a time.
 */
#include "client/services/UpdateCheck.h"

#include "common/Numbers.h"
#include "platform/Process.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace services {
namespace {

// Collects the body up to limit, and marks tooLong when a chunk would pass it.
struct Download {
    std::string body;
    std::size_t limit = 0;
    bool tooLong = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* download = static_cast<Download*>(user);
    const std::size_t bytes = size * count;
    // Returning 0 makes libcurl fail the transfer, and tooLong tells that failure apart; with a
    // limit of 1000, a 900-byte body and a 200-byte chunk, the download stops.
    if (download->body.size() + bytes > download->limit) {
        download->tooLong = true;
        return 0;  // ends the transfer
    }
    download->body.append(data, bytes);
    return bytes;
}

// Writes the list's lines, each with "\n", into a file created anew: an old file is removed and
// the name never followed when it is a link.
void keepCopy(const std::string& path, std::string_view list) {
    // An empty path means no copy is kept.
    if (path.empty()) return;
    ::unlink(path.c_str());
    // O_EXCL fails if anything is still at the path after the unlink, and then no copy is written;
    // the file is created readable by its owner only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string lines;
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = std::min(list.find('\n', at), list.size());
        std::string_view line = list.substr(at, end - at);
        // CR before LF is dropped and every line ends with LF, so "a\r\nb" is stored as "a\nb\n".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.append(line).push_back('\n');
        at = end + 1;
    }
    [[maybe_unused]] const auto written = ::write(fd, lines.data(), lines.size());
    ::close(fd);
}

}  // namespace

// Splits both texts at each dot and compares the parts left to right by common::leadingInteger;
// the first differing pair decides. A text that runs out goes on with empty parts until both are
// used up.
int compareVersions(std::string_view a, std::string_view b) {
    while (!a.empty() || !b.empty()) {
        const std::size_t dotA = std::min(a.find('.'), a.size());
        const std::size_t dotB = std::min(b.find('.'), b.size());
        const std::int64_t partA = common::leadingInteger(a.substr(0, dotA));
        const std::int64_t partB = common::leadingInteger(b.substr(0, dotB));
        if (partA != partB) return partA < partB ? -1 : 1;
        // Removes the part and its dot, or just the last part when no dot is left.
        a.remove_prefix(std::min(dotA + 1, a.size()));
        b.remove_prefix(std::min(dotB + 1, b.size()));
    }
    return 0;
}

// Uses the first line that contains "Version" and an '='; the value is the text after that first
// '=', passed through common::trimBlanks. A "Version" line without an '=' is passed over.
std::string remoteVersionOf(std::string_view list) {
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = std::min(list.find('\n', at), list.size());
        const std::string_view line = list.substr(at, end - at);
        if (line.find("Version") != std::string_view::npos) {
            const std::size_t equals = line.find('=');
            if (equals != std::string_view::npos)
                return std::string(common::trimBlanks(line.substr(equals + 1)));
        }
        at = end + 1;
    }
    return {};
}

// Returns nothing when there is no URL, when the transfer fails, when the body passed
// maxListBytes, or when the status is not 200.
std::optional<std::string> downloadList(const UpdateSettings& settings) {
    if (settings.listUrl.empty()) return std::nullopt;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl) return std::nullopt;
    Download download;
    download.limit = settings.maxListBytes;
    curl_easy_setopt(curl.get(), CURLOPT_URL, settings.listUrl.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, settings.transferTimeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FRESH_CONNECT, 1L);  // reload, never a cached copy
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &download);
    long status = 0;
    if (curl_easy_perform(curl.get()) != CURLE_OK || download.tooLong ||
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        return std::nullopt;
    return download.body;
}

UpdateOutcome runUpdateCheck(const UpdateSettings& settings, UpdateWindow& window,
                             const std::function<void(int)>& reportStartFailure,
                             const std::function<void()>& pause) {
    // The copy is kept before the version is read, so a list without a version is still stored.
    window.showStatus("正在检测更新。。。");
    const std::optional<std::string> list = downloadList(settings);
    if (!list) {
        window.showStatus("更新服务器连接失败！");
        window.setControlsEnabled(true);
        return UpdateOutcome::Unreachable;
    }
    keepCopy(settings.downloadPath, *list);
    const std::string remote = remoteVersionOf(*list);
    // A list without a version counts as current, as does a remote version equal to or lower than
    // the local one.
    if (remote.empty() || compareVersions(remote, settings.localVersion) <= 0) {
        window.setProgress(100);
        window.showStatus("当前已是最新版本！");
        window.setControlsEnabled(true);
        return UpdateOutcome::Current;
    }
    window.setProgress(50);
    window.showStatus("发现新更新。。。");
    if (pause) pause();
    // errno is cleared so that a failure code comes from the start attempt; if it stays 0, ENOENT
    // is reported. Controls stay disabled only when the updater started.
    errno = 0;
    // The full path, quoted: no search of the PATH, no shell.
    if (platform::Process::start("\"" + settings.updaterPath + "\"", platform::WindowMode::Hidden))
        return UpdateOutcome::UpdaterStarted;
    reportStartFailure(errno != 0 ? errno : ENOENT);
    window.setControlsEnabled(true);  // never left blocked for ever
    return UpdateOutcome::UpdaterFailed;
}

}  // namespace services
