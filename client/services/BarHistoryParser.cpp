/*
 * Reads bar rows out of the history service's text reply. Each complete line is searched for one
 * of the window's yyyymmdd dates, cut from there, checked for allowed characters and split into
 * blank-separated tokens; barOf then builds a bar from five value tokens. Intraday passes also
 * filter by date and minute and drop rows that go back in time, while the daily parse only moves
 * forward through its date list.
 */
#include "client/services/BarHistoryParser.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace services {
namespace {

using namespace std::chrono;

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<sys_days> dayOf(std::string_view date) {
    // A month part of 13 or a day past the month's end fails ymd.ok() and gives nullopt.
    if (date.size() != 8 || !allDigits(date)) return std::nullopt;
    const int number = std::atoi(std::string(date).c_str());
    const year_month_day ymd{year{number / 10000}, month{static_cast<unsigned>(number / 100 % 100)},
                             day{static_cast<unsigned>(number % 100)}};
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd};
}

bool isClock(std::string_view text) {
    return text.size() == 8 && allDigits(text.substr(0, 2)) && text[2] == ':' &&
           allDigits(text.substr(3, 2)) && text[5] == ':' && allDigits(text.substr(6, 2));
}

int minuteOf(std::string_view clock) {
    // "09:30:00" gives 9 * 60 + 30 = 570; seconds are ignored, and a text shorter than 5 gives 0.
    if (clock.size() < 5) return 0;
    return std::atoi(std::string(clock.substr(0, 2)).c_str()) * 60 +
           std::atoi(std::string(clock.substr(3, 2)).c_str());
}

bool allowedLine(std::string_view line) {
    for (const char c : line)
        if (c != ' ' && c != ':' && c != '.' && c != '-' && c != '\n' && (c < '0' || c > '9'))
            return false;
    return true;
}

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> tokens(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

// Every complete line of the text (the part after the last newline is left out), each without
// its newline and one trailing CR.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    std::size_t at = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string_view::npos;
         at = nl + 1, nl = text.find('\n', at)) {
        std::string_view line = text.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
    }
}

// A bar from five value tokens in the order open, close, high, low, volume.
StockTradeNode barOf(std::string label, const std::vector<std::string_view>& values,
                     std::size_t from, std::uint32_t id) {
    StockTradeNode node;
    node.label = std::move(label);
    node.open = values[from];
    node.close = values[from + 1];
    node.high = values[from + 2];
    node.low = values[from + 3];
    node.volume = values[from + 4];
    node.id = id;
    const double open = std::atof(node.open.c_str()), close = std::atof(node.close.c_str());
    // 1 when close is above open, 2 when below, 0 when equal, compared as numbers.
    node.direction = close > open ? 1 : (close < open ? 2 : 0);
    return node;
}

}  // namespace

std::vector<std::string> datesBetween(std::string_view first, std::string_view last) {
    const auto from = dayOf(first), to = dayOf(last);
    // The span is capped in days, so up to kMaxWindowDays + 1 dates come back, both ends included.
    if (!from || !to || *to < *from || (*to - *from).count() > kMaxWindowDays) return {};
    std::vector<std::string> dates;
    for (sys_days d = *from; d <= *to; d += days{1}) {
        const year_month_day ymd{d};
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        dates.emplace_back(text);
    }
    return dates;
}

void parseIntradayPass(std::string_view result, const BarPass& pass,
                       std::vector<StockTradeNode>& bars) {
    const std::vector<std::string> dates = datesBetween(pass.startDate, pass.endDate);
    if (dates.empty()) return;
    const int startMinute = minuteOf(pass.startTime), endMinute = minuteOf(pass.endTime);
    std::string lastDate;
    int lastMinute = -1;
    forEachLine(result, [&](std::string_view line) {
        std::size_t at = std::string_view::npos;
        // The first window date found in the line wins, and the line is cut from that date.
        for (const std::string& date : dates)
            if ((at = line.find(date)) != std::string_view::npos) break;
        if (at == std::string_view::npos) return;
        const std::string_view cut = trimSpaces(line.substr(at));
        if (cut.empty() || !allowedLine(cut)) return;
        // A double blank must separate the date part from the clock; a line with single blanks
        // only is skipped.
        const std::size_t gap = cut.find("  ");
        if (gap == std::string_view::npos) return;
        const std::string_view first = cut.substr(0, cut.find(' '));
        // The date is the last 8 characters of the first token.
        const std::string_view date = first.substr(first.size() >= 8 ? first.size() - 8 : 0);
        const std::vector<std::string_view> rest = tokens(cut.substr(gap + 2));
        // Six tokens are the clock and five values, which barOf reads from index 1.
        if (!dayOf(date) || rest.size() < 6 || !isClock(rest[0])) return;
        const int minute = minuteOf(rest[0]);
        const auto before = [](std::string_view d1, int m1, std::string_view d2, int m2) {
            return d1 < d2 || (d1 == d2 && m1 < m2);
        };
        // Comparisons use yyyymmdd text and whole minutes: with a start of 09:30:00, a row at
        // 09:29:59 has minute 569 < 570 and is skipped, while 09:30:59 is kept. A row at the same
        // minute as the last kept one passes, since before() is strict.
        if (before(date, minute, pass.startDate, startMinute) ||
            before(pass.endDate, endMinute, date, minute) ||
            (!lastDate.empty() && before(date, minute, lastDate, lastMinute)))
            return;
        lastDate = date;
        lastMinute = minute;
        bars.push_back(barOf(std::string(date) + " " + std::string(rest[0]), rest, 1,
                             static_cast<std::uint32_t>(bars.size())));
    });
}

std::vector<StockTradeNode> parseIntraday(std::string_view result,
                                          const market::HistoryRequest& request) {
    std::vector<StockTradeNode> bars;
    // For a trend over two dates the first pass takes the start date between startTime and endTime
    // and the second the end date between the second times; each pass has its own last-row check,
    // and the second pass's bars follow the first's.
    if (request.period == market::kTrendPeriod && request.startDate != request.endDate) {
        parseIntradayPass(
            result, {request.startDate, request.startTime, request.startDate, request.endTime},
            bars);
        parseIntradayPass(
            result,
            {request.endDate, request.secondStartTime, request.endDate, request.secondEndTime},
            bars);
    } else {
        parseIntradayPass(
            result, {request.startDate, request.startTime, request.endDate, request.endTime}, bars);
    }
    return bars;
}

std::vector<StockTradeNode> parseDaily(std::string_view result, std::string_view startDate,
                                       std::string_view endDate) {
    const std::vector<std::string> dates = datesBetween(startDate, endDate);
    std::vector<StockTradeNode> bars;
    std::size_t resume = 0;  // the dates come in ascending order: the search goes on from the last
    forEachLine(result, [&](std::string_view line) {
        // Searching from `resume` skips dates before the last match; found stays at the last
        // match, so several rows of one date are all kept.
        std::size_t at = std::string_view::npos, found = resume;
        for (; found < dates.size(); ++found)
            if ((at = line.find(dates[found])) != std::string_view::npos) break;
        if (at == std::string_view::npos) return;
        const std::string_view cut = trimSpaces(line.substr(at));
        if (!allowedLine(cut)) return;
        const std::vector<std::string_view> values = tokens(cut);
        // The first token must be exactly the date, so a date glued to other digits is refused.
        if (values.size() < 6 || values[0] != dates[found]) return;
        resume = found;
        bars.push_back(
            barOf(std::string(values[0]), values, 1, static_cast<std::uint32_t>(bars.size())));
    });
    return bars;
}

}  // namespace services
