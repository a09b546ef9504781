#include "sim/MarketModel.h"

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

}  // namespace

MarketModel::MarketModel(std::uint64_t seed, bool everyDayTrades)
    : random_(seed), seed_(seed), everyDayTrades_(everyDayTrades) {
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
            c.last = c.prevClose;
            c.high = c.low = c.last;
            c.volume = 1000 * (3 - m);
            refreshDepth(c);
            contracts_.push_back(c);
        }
    }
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
    c.bid = roundTo(c.last - tick, tick);
    c.ask = roundTo(c.last + tick, tick);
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
    const std::size_t index = random_() % contracts_.size();
    ContractState& c = contracts_[index];
    const double tick = groups_[c.group].tick;
    const int moves = static_cast<int>(random_() % 5) - 2;
    // A gentle pull back to the previous close keeps the walk near its level over long runs.
    const int pull = c.last > c.prevClose * 1.03 ? -1 : (c.last < c.prevClose * 0.97 ? 1 : 0);
    c.last = std::max(tick, roundTo(c.last + (moves + pull) * tick, tick));
    c.volume += 1 + static_cast<std::int64_t>(random_() % 20);
    c.high = std::max(c.high, c.last);
    c.low = std::min(c.low, c.last);
    refreshDepth(c);
    return index;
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
                                    int endDate) const {
    using namespace std::chrono;
    const ContractState* contract = nullptr;
    for (const ContractState& c : contracts_)
        if (c.main && groups_[c.group].product == product) contract = &c;
    if (contract == nullptr || startDate > endDate) return {};
    const auto toDays = [](int date) {
        return sys_days{year_month_day{year{date / 10000},
                                       month{static_cast<unsigned>(date / 100 % 100)},
                                       day{static_cast<unsigned>(date % 100)}}};
    };
    const sys_days first = toDays(startDate);
    const sys_days last = toDays(endDate);
    // Today's bars run up to the present minute when every day trades.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const sys_days today{year_month_day{year{local.tm_year + 1900},
                                        month{static_cast<unsigned>(local.tm_mon + 1)},
                                        day{static_cast<unsigned>(local.tm_mday)}}};
    const int minuteNow = local.tm_hour * 60 + local.tm_min;
    if (last - first > days{400}) return {};
    const ProductGroup& g = groups_[contract->group];
    // The walk is a function of the seed, the product and the date, so a day's bars are the same
    // on every request.
    std::string result;
    double level = contract->prevClose;
    for (sys_days d = first; d <= last; d += days{1}) {
        const weekday wd{d};
        if (!everyDayTrades_ && (wd == Saturday || wd == Sunday)) continue;
        if (everyDayTrades_ && d > today) break;
        const year_month_day ymd{d};
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02u%02u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        std::mt19937_64 dayRandom(seed_ ^ std::hash<std::string>{}(product + date));
        const int barsPerDay = period == 0 ? 1 : 18 * 60 / period;
        double open = level;
        double dayHigh = open, dayLow = open;
        for (int b = 0; b < barsPerDay; ++b) {
            const double close = std::max(
                g.tick, roundTo(open + (static_cast<int>(dayRandom() % 9) - 4) * g.tick, g.tick));
            const double high =
                std::max(open, close) + g.tick * static_cast<double>(dayRandom() % 3);
            const double low = std::max(
                g.tick, std::min(open, close) - g.tick * static_cast<double>(dayRandom() % 3));
            const long volume = 10 + static_cast<long>(dayRandom() % 500);
            dayHigh = std::max(dayHigh, high);
            dayLow = std::min(dayLow, low);
            if (period != 0) {
                const int minute = 6 * 60 + b * period;
                if (everyDayTrades_ && d == today && minute > minuteNow) break;
                char line[160];
                std::snprintf(line, sizeof line, "%s  %02d:%02d:00 %s %s %s %s %ld\n", date,
                              minute / 60 % 24, minute % 60, fixed(open, g.decimals).c_str(),
                              fixed(close, g.decimals).c_str(), fixed(high, g.decimals).c_str(),
                              fixed(low, g.decimals).c_str(), volume);
                result += line;
            }
            open = close;
        }
        if (period == 0) {
            result += std::string(date) + " " + fixed(level, g.decimals) + " " +
                      fixed(open, g.decimals) + " " + fixed(dayHigh, g.decimals) + " " +
                      fixed(dayLow, g.decimals) + " " + std::to_string(5000 + dayRandom() % 5000) +
                      "\n";
        }
        level = open;
    }
    return result;
}

}  // namespace sim
