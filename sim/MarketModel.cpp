#include "sim/MarketModel.h"

#include "sim/Store.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace sim {
namespace {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double roundTo(double value, double tick) {
    return std::round(value / tick) * tick;
}

using std::chrono::days;
using std::chrono::sys_days;

sys_days dayOf(int date) {
    using namespace std::chrono;
    return sys_days{year_month_day{year{date / 10000},
                                   month{static_cast<unsigned>(date / 100 % 100)},
                                   day{static_cast<unsigned>(date % 100)}}};
}

int dateOf(sys_days d) {
    const std::chrono::year_month_day ymd{d};
    return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(unsigned(ymd.month())) * 100 +
           static_cast<int>(unsigned(ymd.day()));
}

// A generator that gives the same numbers for the same seed, product and day.
std::mt19937_64 dayRandom(std::uint64_t seed, const std::string& product, int date,
                          std::uint64_t purpose) {
    return std::mt19937_64(seed ^ std::hash<std::string>{}(product + std::to_string(date)) ^
                           (purpose * 0x9E3779B97F4A7C15ull));
}

// The day's shape of trading, 1 on average over the session: busiest as it opens, quiet through
// the middle and busier again towards the close.
double sessionShape(int minute) {
    constexpr int kMinutes = MarketModel::kSessionMinutes;
    const auto raw = [](double t) {
        return 0.6 + 2.5 * std::exp(-t / 20) + std::exp(-(kMinutes - 1 - t) / 40);
    };
    static const double mean = [&] {
        double sum = 0;
        for (int t = 0; t < kMinutes; ++t) sum += raw(t);
        return sum / kMinutes;
    }();
    const int t = minute - MarketModel::kSessionStart;
    return (t >= 0 && t < kMinutes ? raw(t) : 0.6) / mean;
}

// A minute trades more the wider its prices range. The span in ticks is measured against its
// usual size: at a minute's end (its high a tick above the quote's), or while the minute trades
// (the range so far, averaged over the minute).
constexpr double kUsualRange = 4.85, kUsualRunningRange = 3.3;
double rangeFactor(double ticks, double usual) {
    return 0.4 + 0.6 * ticks / usual;
}

void reportKeepFailure(const StoreError& error) {
    std::fprintf(stderr, "demo_exchange: the market's minutes wait for the store: %s\n",
                 error.what());
}

}  // namespace

MarketModel::MarketModel(std::uint64_t seed, bool everyDayTrades, double updatesPerSecond,
                         Clock clock, Store* store)
    : store_(store),
      random_(seed),
      seed_(seed),
      everyDayTrades_(everyDayTrades),
      clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::time(nullptr); };
    groups_ = {
        {"CL", "原油", "NYMEX", 2, 0.01, 45.50, 1000, "USD"},
        {"GC", "黄金", "COMEX", 1, 0.1, 1280.0, 100, "USD"},
        {"SI", "白银", "COMEX", 3, 0.005, 17.250, 5000, "USD"},
        {"ASM", "美股", "NASDAQ", 2, 0.01, 112.40, 1, "USD"},
        {"FEC", "外汇", "IDEALPRO", 5, 0.00001, 1.10250, 100000, "USD"},
    };
    const char* months[] = {"1612", "1701", "1702"};
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const ProductGroup& group = groups_[g];
        for (int m = 0; m < 3; ++m) {
            ContractState c;
            c.code = group.product + months[m];
            c.name = group.boardName + months[m] + (m == 0 ? "(主力)" : "");
            c.number = m + 1;
            c.main = m == 0;
            c.group = g;
            c.prevClose = roundTo(group.basePrice * (1.0 + 0.002 * m), group.tick);
            c.last = c.mid = c.open = c.prevClose;
            c.high = c.low = c.last;
            c.volume = 1000 * (3 - m);
            contracts_.push_back(c);
        }
    }
    updatesPerMinute_ =
        std::max(1.0, updatesPerSecond * 60 / static_cast<double>(contracts_.size()));
    moveChance_ = std::min(0.5, kMovesPerMinute / updatesPerMinute_);
    for (ContractState& c : contracts_) {
        if (c.main)
            startToday(c);
        else
            restoreFigures(c);
        refreshDepth(c);
    }
    std::lock_guard lock(historyMutex_);
    lastStep_ = now();
    keepEnded(lastStep_);  // the minutes just simulated may be served at once
}

MarketModel::Moment MarketModel::now() const {
    const std::time_t at = clock_();
    std::tm local{};
    localtime_r(&at, &local);
    return {(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday,
            local.tm_hour * 60 + local.tm_min};
}

bool MarketModel::trades(int date) const {
    const std::chrono::weekday wd{dayOf(date)};
    return everyDayTrades_ || (wd != std::chrono::Saturday && wd != std::chrono::Sunday);
}

// Today's minutes before the exchange started: those in the store, then simulated from where
// they end (from the previous close when there are none). The main contract goes on live from
// where they end, with the day's figures.
void MarketModel::startToday(ContractState& c) {
    const ProductGroup& g = groups_[c.group];
    const Moment at = now();
    Today day;
    day.date = at.date;
    day.open = day.high = day.low = day.last = c.prevClose;
    const std::optional<DayFiguresRow> figures =
        store_ ? store_->dayFigures(c.code, at.date) : std::nullopt;
    if (trades(at.date)) {
        if (store_)
            for (const MinuteBarRow& r : store_->minuteBars(g.product, at.date))
                day.minutes.push_back({r.minute, r.open, r.high, r.low, r.close, r.volume});
        day.kept = day.minutes.size();
        double mid = !day.minutes.empty() ? day.minutes.back().close
                     : figures            ? figures->last
                                          : c.prevClose;
        const int from = day.minutes.empty() ? kSessionStart : day.minutes.back().minute + 1;
        std::mt19937_64 random =
            dayRandom(seed_, g.product, at.date,
                      day.minutes.empty() ? 1 : 5 + static_cast<std::uint64_t>(from));
        const int end = std::min(at.minute, kSessionStart + kSessionMinutes);
        for (int minute = from; minute < end; ++minute)
            day.minutes.push_back(simulateMinute(random, mid, g.tick, minute));
        c.mid = mid;
    }
    std::size_t counted = 0;  // minutes the figures already hold
    if (figures) {
        day.open = figures->open;
        day.high = figures->high;
        day.low = figures->low;
        day.last = figures->last;
        day.volume = figures->volume;
        counted = day.kept;
    } else if (!day.minutes.empty()) {
        day.open = day.minutes.front().open;
    }
    for (std::size_t i = counted; i < day.minutes.size(); ++i) {
        const MinuteBar& bar = day.minutes[i];
        day.high = std::max(day.high, bar.high);
        day.low = std::min(day.low, bar.low);
        day.volume += bar.volume;
        day.last = bar.close;
    }
    c.last = day.last;
    c.open = day.open;
    c.high = day.high;
    c.low = day.low;
    c.volume = figures ? day.volume : std::max(c.volume, day.volume);
    day.volume = c.volume;
    std::lock_guard lock(historyMutex_);
    today_[g.product] = std::move(day);
}

// Another month's figures of the day as they were kept; its price follows the main contract.
void MarketModel::restoreFigures(ContractState& c) {
    if (store_ == nullptr) return;
    const std::optional<DayFiguresRow> figures = store_->dayFigures(c.code, now().date);
    if (!figures) return;
    c.open = figures->open;
    c.high = figures->high;
    c.low = figures->low;
    c.last = c.mid = figures->last;
    c.volume = figures->volume;
}

// Keeps every minute that ended before `at` and every contract's figures as they stand, which is
// at the end of the last step's minute: a step calls it before its own lots count. A store that
// refuses leaves them for the next minute.
void MarketModel::keepEnded(const Moment& at) {
    if (store_ == nullptr) return;
    try {
        Store::Transaction transaction(*store_);
        std::vector<std::pair<Today*, std::size_t>> kept;
        for (auto& [product, day] : today_) kept.emplace_back(&day, putEnded(product, day, at));
        for (const ContractState& c : contracts_)
            store_->putDayFigures(
                {c.code, lastStep_.date, c.open, c.high, c.low, c.last, c.volume});
        transaction.commit();
        for (const auto& [day, count] : kept) day->kept = count;
    } catch (const StoreError& error) {
        reportKeepFailure(error);
    }
}

// Before an ended minute no step has kept yet is served: it and the main contract's figures,
// which then stand at that minute's end.
void MarketModel::keepServed(const std::string& product, Today& day, const Moment& at) {
    if (store_ == nullptr) return;
    const ContractState* main = nullptr;
    for (const ContractState& c : contracts_)
        if (c.main && groups_[c.group].product == product) main = &c;
    const bool ended = day.kept < day.minutes.size() &&
                       (day.date != at.date || day.minutes[day.kept].minute < at.minute);
    if (main == nullptr || !ended) return;
    try {
        Store::Transaction transaction(*store_);
        const std::size_t kept = putEnded(product, day, at);
        store_->putDayFigures(
            {main->code, day.date, day.open, day.high, day.low, day.last, day.volume});
        transaction.commit();
        day.kept = kept;
    } catch (const StoreError& error) {
        reportKeepFailure(error);
    }
}

// Writes the minutes of `day` that ended before `at` and are not kept yet; returns how many of
// its minutes are kept once the writes commit.
std::size_t MarketModel::putEnded(const std::string& product, const Today& day, const Moment& at) {
    std::size_t kept = day.kept;
    for (; kept < day.minutes.size(); ++kept) {
        const MinuteBar& bar = day.minutes[kept];
        if (day.date == at.date && bar.minute >= at.minute) break;
        store_->putMinuteBar(
            {product, day.date, bar.minute, bar.open, bar.high, bar.low, bar.close, bar.volume});
    }
    return kept;
}

// A minute of updates in aggregate: the quote's moves, trades at the bid or the ask, and the
// lots of as many updates as the exchange makes in a minute (1 to 20 each).
MinuteBar MarketModel::simulateMinute(std::mt19937_64& random, double& mid, double tick,
                                      int minute) const {
    const double start = mid;
    double high = mid, low = mid;
    std::poisson_distribution<int> moves(kMovesPerMinute);
    for (int k = moves(random); k > 0; --k) {
        mid = std::max(tick, roundTo(mid + ((random() & 1) != 0 ? tick : -tick), tick));
        high = std::max(high, mid);
        low = std::min(low, mid);
    }
    const auto traded = [&](double at) {
        return roundTo(at + ((random() & 1) != 0 ? tick : 0), tick);
    };
    MinuteBar bar;
    bar.minute = minute;
    bar.open = traded(start);
    bar.close = traded(mid);
    bar.high = roundTo(high + tick, tick);
    bar.low = low;
    constexpr double kSpread = 0.25;
    std::lognormal_distribution<double> noise(-kSpread * kSpread / 2, kSpread);  // 1 on average
    const double ticks = std::round((bar.high - bar.low) / tick);
    bar.volume =
        std::max<std::int64_t>(1, std::llround(updatesPerMinute_ * 10.5 * sessionShape(minute) *
                                               rangeFactor(ticks, kUsualRange) * noise(random)));
    return bar;
}

// A past day's minutes from its open, bent little by little to end at its close.
std::vector<MinuteBar> MarketModel::simulateDay(const ProductGroup& g, int date, double open,
                                                double close) const {
    std::mt19937_64 random = dayRandom(seed_, g.product, date, 2);
    std::vector<MinuteBar> minutes;
    minutes.reserve(kSessionMinutes);
    double mid = open;
    for (int m = 0; m < kSessionMinutes; ++m)
        minutes.push_back(simulateMinute(random, mid, g.tick, kSessionStart + m));
    const double miss = std::round((close - mid) / g.tick);
    for (int m = 0; m < kSessionMinutes; ++m) {
        const double shift = std::round(miss * (m + 1) / kSessionMinutes) * g.tick;
        MinuteBar& bar = minutes[static_cast<std::size_t>(m)];
        for (double* price : {&bar.open, &bar.high, &bar.low, &bar.close})
            *price = std::max(g.tick, roundTo(*price + shift, g.tick));
    }
    return minutes;
}

std::int64_t MarketModel::dayVolume(std::mt19937_64& random) const {
    const double mean = updatesPerMinute_ * 10.5 * kSessionMinutes;
    return static_cast<std::int64_t>(mean *
                                     (0.8 + 0.4 * std::uniform_real_distribution<>()(random)));
}

const ContractState* MarketModel::find(const std::string& code) const {
    for (const ContractState& c : contracts_)
        if (c.code == code) return &c;
    return nullptr;
}

std::vector<std::size_t> MarketModel::contractsOf(std::size_t group) const {
    std::vector<std::size_t> result;
    for (std::size_t i = 0; i < contracts_.size(); ++i)
        if (contracts_[i].group == group) result.push_back(i);
    return result;
}

void MarketModel::refreshDepth(ContractState& c) {
    const double tick = groups_[c.group].tick;
    c.bid = roundTo(c.mid, tick);
    c.ask = roundTo(c.mid + tick, tick);
    for (int level = 0; level < 5; ++level) {
        c.bids[level] = {roundTo(c.bid - level * tick, tick),
                         static_cast<int>(5 + (random_() % 40))};
        c.asks[level] = {roundTo(c.ask + level * tick, tick),
                         static_cast<int>(5 + (random_() % 40))};
    }
    c.bidSize = c.bids[0].size;
    c.askSize = c.asks[0].size;
}

std::size_t MarketModel::step() {
    std::lock_guard lock(historyMutex_);
    const Moment at = now();
    if (at.date != lastStep_.date || at.minute != lastStep_.minute) {
        keepEnded(at);
        lastStep_ = at;
    }
    const std::size_t index = random_() % contracts_.size();
    ContractState& c = contracts_[index];
    const double tick = groups_[c.group].tick;
    if (!c.main) {
        // The other months follow the main contract, the first of its group's three, at their
        // calendar spread.
        const ContractState& main = contracts_[index - index % 3];
        c.mid = std::max(tick, roundTo(main.mid + c.prevClose - main.prevClose, tick));
    } else if (std::uniform_real_distribution<>()(random_) < moveChance_) {
        // A gentle pull back to the previous close keeps the walk near its level over long runs.
        const int pull = c.mid > c.prevClose * 1.03 ? -1 : (c.mid < c.prevClose * 0.97 ? 1 : 0);
        const int move = pull != 0 ? pull : ((random_() & 1) != 0 ? 1 : -1);
        c.mid = std::max(tick, roundTo(c.mid + move * tick, tick));
    }
    c.last = roundTo(c.mid + ((random_() & 1) != 0 ? tick : 0), tick);
    const int lots = drawLots(c, at);
    c.volume += lots;
    c.high = std::max(c.high, c.last);
    c.low = std::min(c.low, c.last);
    refreshDepth(c);
    if (c.main) recordLive(c, lots, at);
    return index;
}

// Lots of one update: 1 to 20, scaled by the time of day and by how far the product's price has
// ranged in this minute so far.
int MarketModel::drawLots(const ContractState& c, const Moment& at) {
    const int lots = 1 + static_cast<int>(random_() % 20);
    const ProductGroup& g = groups_[c.group];
    double ticks = 0;
    const auto day = today_.find(g.product);
    if (day != today_.end() && day->second.date == at.date && !day->second.minutes.empty() &&
        day->second.minutes.back().minute == at.minute) {
        const MinuteBar& bar = day->second.minutes.back();
        ticks = std::round((bar.high - bar.low) / g.tick);
    }
    return std::max(1, static_cast<int>(std::lround(lots * sessionShape(at.minute) *
                                                    rangeFactor(ticks, kUsualRunningRange))));
}

// The main contract's live minute, kept for the bar history.
void MarketModel::recordLive(const ContractState& c, int lots, const Moment& at) {
    Today& day = today_[groups_[c.group].product];
    if (day.date != at.date) {
        day = Today{};
        day.date = at.date;
        day.open = day.high = day.low = day.last = c.last;
    }
    day.high = std::max(day.high, c.last);
    day.low = std::min(day.low, c.last);
    day.last = c.last;
    day.volume += lots;
    if (at.minute < kSessionStart || !trades(at.date)) return;
    if (day.minutes.empty() || day.minutes.back().minute != at.minute)
        day.minutes.push_back({at.minute, c.last, c.last, c.last, c.last, 0});
    MinuteBar& bar = day.minutes.back();
    bar.high = std::max(bar.high, c.last);
    bar.low = std::min(bar.low, c.last);
    bar.close = c.last;
    bar.volume += lots;
}

std::string MarketModel::price(const ContractState& c, double value) const {
    return fixed(value, groups_[c.group].decimals);
}

std::string MarketModel::contractListBody(std::size_t group) const {
    const ProductGroup& g = groups_[group];
    std::string body = "[contractlist|" + g.product + "|" + g.boardName + "-" + g.venue + "]";
    for (const std::size_t i : contractsOf(group)) {
        const ContractState& c = contracts_[i];
        body += "[" + c.code + "|" + c.name + "|" + std::to_string(c.number) + "|" + g.venue + "]";
    }
    return body;
}

std::string MarketModel::snapshotBody(const ContractState& c) const {
    const std::string code = "[" + c.code + "]";
    std::string body;
    const auto add = [&](const std::string& assignment) { body += code + "[" + assignment + "]@"; };
    add("closePrice=" + price(c, c.prevClose));
    add("openPrice=" + price(c, c.open));
    add("startTime=06:00:00");
    add("stopTime=24:00:00");
    add("highPrice=" + price(c, c.high));
    add("lowPrice=" + price(c, c.low));
    add("volume=" + std::to_string(c.volume));
    add("lP=" + price(c, c.last));
    body += quoteBody(c);
    return body;
}

std::string MarketModel::tradeBody(const ContractState& c) const {
    const std::string code = "[" + c.code + "]";
    return code + "[lP=" + price(c, c.last) + "]@" + code + "[volume=" + std::to_string(c.volume) +
           "]@" + code + "[highPrice=" + price(c, c.high) + "]@" + code +
           "[lowPrice=" + price(c, c.low) + "]@";
}

std::string MarketModel::quoteBody(const ContractState& c) const {
    const std::string code = "[" + c.code + "]";
    return code + "[bP=" + price(c, c.bid) + "]@" + code + "[bS=" + std::to_string(c.bidSize) +
           "]@" + code + "[aP=" + price(c, c.ask) + "]@" + code +
           "[aS=" + std::to_string(c.askSize) + "]@";
}

std::string MarketModel::depthBody(const ContractState& c) const {
    std::string body;
    for (int level = 0; level < 5; ++level) {
        body += "[" + std::to_string(level) + "][1][1][" + price(c, c.bids[level].price) + "][" +
                std::to_string(c.bids[level].size) + "]@";
        body += "[" + std::to_string(level) + "][1][2][" + price(c, c.asks[level].price) + "][" +
                std::to_string(c.asks[level].size) + "]@";
    }
    return body;
}

std::string MarketModel::barHistory(const std::string& product, int period, int startDate,
                                    int endDate) {
    const ContractState* contract = nullptr;
    for (const ContractState& c : contracts_)
        if (c.main && groups_[c.group].product == product) contract = &c;
    if (contract == nullptr || startDate > endDate) return {};
    const sys_days first = dayOf(startDate), last = dayOf(endDate);
    Today today;
    {
        std::lock_guard lock(historyMutex_);
        const auto found = today_.find(product);
        if (found != today_.end()) {
            keepServed(product, found->second, now());
            today = found->second;
        }
    }
    const sys_days todayDay = dayOf(today.date);
    if (last - first > days{400} || todayDay - first > days{20 * 366}) return {};
    const ProductGroup& g = groups_[contract->group];
    const auto text = [&](double value) { return fixed(value, g.decimals); };
    std::string result;
    char line[200];
    // Minutes of a day in bars of the period, labelled by the minute each bar starts.
    const auto minuteBars = [&](int date, const std::vector<MinuteBar>& minutes) {
        for (std::size_t i = 0; i < minutes.size();) {
            const int slot = (minutes[i].minute - kSessionStart) / period;
            MinuteBar bar = minutes[i];
            for (++i; i < minutes.size() && (minutes[i].minute - kSessionStart) / period == slot;
                 ++i) {
                bar.high = std::max(bar.high, minutes[i].high);
                bar.low = std::min(bar.low, minutes[i].low);
                bar.close = minutes[i].close;
                bar.volume += minutes[i].volume;
            }
            const int minute = kSessionStart + slot * period;
            std::snprintf(line, sizeof line, "%08d  %02d:%02d:00 %s %s %s %s %lld\n", date,
                          minute / 60 % 24, minute % 60, text(bar.open).c_str(),
                          text(bar.close).c_str(), text(bar.high).c_str(), text(bar.low).c_str(),
                          static_cast<long long>(bar.volume));
            result += line;
        }
    };
    const auto dailyBar = [&](int date, double open, double close, double high, double low,
                              std::int64_t volume) {
        std::snprintf(line, sizeof line, "%08d %s %s %s %s %lld\n", date, text(open).c_str(),
                      text(close).c_str(), text(high).c_str(), text(low).c_str(),
                      static_cast<long long>(volume));
        result += line;
    };
    // Earlier days: from yesterday back, each day's open is its close less a seeded move that
    // leans towards the product's level; the day before closes at that open.
    struct PastDay {
        int date;
        double open, close;
    };
    std::vector<PastDay> past;
    const double dayMove = std::sqrt(kMovesPerMinute * kSessionMinutes);  // in ticks
    double close = contract->prevClose;
    for (sys_days d = todayDay - days{1}; d >= first; d -= days{1}) {
        const int date = dateOf(d);
        if (!trades(date)) continue;
        std::mt19937_64 random = dayRandom(seed_, product, date, 3);
        const double lean = 0.05 * (close - g.basePrice) / g.tick;
        const double move = std::round(std::normal_distribution<>(lean, dayMove)(random));
        const double open = std::max(g.tick, roundTo(close - move * g.tick, g.tick));
        if (d <= last) past.push_back({date, open, close});
        close = open;
    }
    for (auto day = past.rbegin(); day != past.rend(); ++day) {
        if (period == 0) {
            std::mt19937_64 random = dayRandom(seed_, product, day->date, 4);
            std::normal_distribution<> reach(0, dayMove / 4);
            dailyBar(day->date, day->open, day->close,
                     std::max(day->open, day->close) + std::round(std::abs(reach(random))) * g.tick,
                     std::max(g.tick, std::min(day->open, day->close) -
                                          std::round(std::abs(reach(random))) * g.tick),
                     dayVolume(random));
        } else {
            minuteBars(day->date, simulateDay(g, day->date, day->open, day->close));
        }
    }
    // Today: the minutes before the start and the live ones, or the day so far as one bar.
    if (todayDay >= first && todayDay <= last && trades(today.date)) {
        if (period == 0)
            dailyBar(today.date, today.open, today.last, today.high, today.low, today.volume);
        else
            minuteBars(today.date, today.minutes);
    }
    return result;
}

}  // namespace sim
