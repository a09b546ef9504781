/*
 * Loads the server lines into the login window while its controls are disabled. It runs the speed
 * test when the mode's flag or the caller asks, and runs it again hidden when only the arranged
 * list is missing. Each failed read ends with a reason shown and the controls still disabled; only
 * success re-enables them.
 */
#include "client/market/ServerLineReader.h"

namespace market {
namespace {

ServerLinesOutcome stop(ServerLineWindow& window, const char* reason) {
    window.showStatus(reason);
    return ServerLinesOutcome::Stopped;
}

}  // namespace

ServerLinesOutcome readServerLinesInto(ServerConfig& config, ServerLineWindow& window,
                                       bool measureAgain) {
    window.setControlsEnabled(false);
    const bool flagged = config.needsSpeedTest();
    if (flagged || measureAgain) {
        window.showStatus(kSpeedTestRunning);
        // The flag is cleared only when it was set and the tool finished; a forced re-measure
        // alone leaves it untouched.
        if (config.runSpeedTestAndWait(true) && flagged) config.clearNeedsSpeedTest();
    }
    std::vector<ServerLine> lines;
    ServerLinesResult result = config.readServerLines(lines);
    if (result == ServerLinesResult::ArrangedMissing) {
        window.showStatus(kSpeedTestRunning);
        config.runSpeedTestAndWait(false);
        result = config.readServerLines(lines);
    }
    switch (result) {
        case ServerLinesResult::ArrangedMissing:
        case ServerLinesResult::ListsMissing:
            return stop(window, kListsMissing);
        case ServerLinesResult::WrongHeader:
            return stop(window, kListDamaged);
        case ServerLinesResult::Ok:
            break;
    }
    // An arranged list with its header but no lines counts as damaged.
    if (lines.empty()) return stop(window, kListDamaged);
    std::vector<std::string> names;
    names.reserve(lines.size());
    for (const ServerLine& line : lines) names.push_back(line.name);
    window.setServerLines(names);
    window.showStatus("");
    window.setControlsEnabled(true);
    return ServerLinesOutcome::Ready;
}

}  // namespace market
