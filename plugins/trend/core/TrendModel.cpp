/*
 * Turns clock texts into minutes, builds the session hours with their axis labels, and sizes the
 * grids and the window layout. TrendSeries holds one day's minutes together with the range around
 * the previous close. load must succeed before addLive accepts any live price. Both load and
 * addLive refresh the range through computeRange. That range drives yOfPrice, priceAtY and points,
 * and points also writes each minute's running average price.
 */
#include "plugins/trend/core/TrendModel.h"

#include "common/Numbers.h"
#include "common/PriceText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace trend {
namespace {

std::string clockText(int minute) {
    char text[8];
    // Hours are taken modulo 24, so session minutes past midnight print as clock times: 1470
    // prints "00:30".
    std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
    return text;
}

std::string fixed(double value) {
    std::string out;
    common::formatFixed6(value, out);
    return out;
}

std::string percent(double value) {
    return common::roundPriceText(fixed(value), 2) + "%";
}

}  // namespace

int minuteOfDay(std::string_view time) {
    // Skips a leading date, so "yyyymmdd 09:35:00" and "09:35:00" both give 9·60+35 = 575.
    const std::size_t blank = time.find(' ');
    if (blank != std::string_view::npos) time.remove_prefix(blank + 1);
    // Anything shorter than "HH:MM" counts as midnight (0).
    if (time.size() < 5) return 0;
    return std::atoi(std::string(time.substr(0, 2)).c_str()) * 60 +
           std::atoi(std::string(time.substr(3, 2)).c_str());
}

MarketHours marketHours(std::string_view openText, std::string_view closeText) {
    MarketHours hours;
    hours.open = minuteOfDay(openText);
    hours.close = minuteOfDay(closeText);
    // A session running through midnight, such as 06:00 to 05:00, gets a close of 300+1440 = 1740;
    // equal texts give a 24-hour session.
    if (hours.open >= hours.close) hours.close += 1440;
    hours.axisTexts.push_back(clockText(hours.open));
    // An open of 09:15 (555) gives a first label at 555/30·30+60 = 600 (10:00); an open on a half
    // hour such as 09:00 gives 09:30. Labels then continue every 30 minutes, up to and including
    // the close.
    const int firstHalfHour = hours.open % 30 == 0 ? hours.open + 30 : hours.open / 30 * 30 + 60;
    for (int m = firstHalfHour; m <= hours.close; m += 30) hours.axisTexts.push_back(clockText(m));
    return hours;
}

long long volumeScaleMax(long long largest) {
    // For a largest volume of 95: 1.1·95 truncates to 104, and (104+9)/10·10 = 110. A largest of 0
    // gives 10.
    const auto scaled = static_cast<long long>(1.1 * static_cast<double>(largest));
    if (scaled < 11) return 10;
    return (scaled + 9) / 10 * 10;
}

Grid gridFor(int band) {
    Grid grid;
    // A band of 250 gives (250−40)/30 = 7 lines, evened to 6, with a step of 210/6 = 35. Keeping
    // the count even puts the centre line exactly midway.
    if (band >= 160) {
        grid.lines = (band - 40) / 30;
        if (grid.lines % 2 != 0) --grid.lines;
    } else {
        grid.lines = 2;
        grid.labels = band >= 76;
    }
    // A band under 40 would give a negative step; it is clamped to 0.
    grid.step = std::max(0, (band - 40) / grid.lines);
    return grid;
}

TrendLayout TrendLayout::of(int width, int height, const MarketHours& hours) {
    TrendLayout layout;
    layout.width = width;
    layout.height = height;
    // For a height of 440: split = 0.7·400+20 = 300 and centre = (300−40)/2+40 = 170. With a width
    // of 500 and a 360-minute session, each minute is 1 pixel wide; a width of 140 or less puts
    // every minute at x = 80.
    layout.split = static_cast<int>(0.7 * (height - 40) + 20);
    layout.centre = (layout.split - 40) / 2 + 40;
    layout.pixelsPerMinute =
        hours.length() > 0 && width > 140 ? static_cast<double>(width - 140) / hours.length() : 0;
    return layout;
}

int TrendLayout::xOfMinute(int sessionMinute, const MarketHours& hours) const {
    // For example, with 1 pixel per minute, a session minute 30 after the open lands at x = 110.
    return static_cast<int>((sessionMinute - hours.open) * pixelsPerMinute + 80);
}

void TrendSeries::clear() {
    minutes_.clear();
    highest_ = lowest_ = deviation_ = 0;
    // Matches volumeScaleMax(0), so an empty series still has a usable volume scale.
    volumeTop_ = 10;
}

double TrendSeries::prevClose() const {
    return common::leadingNumber(header_.prevClose);
}

bool TrendSeries::load(TrendTradePacket* packet) {
    if (packet == nullptr) return false;
    // The header and loaded_ stay untouched here, so an earlier series survives a rejected packet.
    if (packet->code.empty() || packet->name.empty()) {
        freeTrendPacket(packet);
        return false;
    }
    header_ = *packet;
    // The packet is freed below, so keeping its links would leave the header pointing at deleted
    // nodes.
    header_.first = header_.cursor = header_.last = nullptr;
    clear();
    // The links are walked, not the count: a count that disagrees cannot read past the list.
    for (const TrendTradeNode* node = packet->first; node != nullptr; node = node->next)
        minutes_.push_back({node->price, {}, node->volume, node->time});
    freeTrendPacket(packet);
    loaded_ = true;
    // With no minutes, the range comes from the header's high and low texts.
    if (minutes_.empty()) {
        highest_ = common::leadingNumber(header_.high);
        lowest_ = common::leadingNumber(header_.low);
        const double p = prevClose();
        deviation_ = std::max(highest_ - p, std::fabs(p - lowest_));
        return true;
    }
    computeRange();
    return true;
}

bool TrendSeries::addLive(const TrendTradeNode& update, std::string_view today,
                          const MarketHours& hours) {
    if (!loaded_) return false;
    // Prefixing today's date gives live minutes the same "yyyymmdd HH:MM:SS" form as loaded ones.
    const std::string time = std::string(today) + " " + update.time;
    // Minutes compare on the session's scale, so the first price after midnight of a session
    // that runs through it opens a minute of its own.
    if (!minutes_.empty() && hours.sessionMinute(minuteOfDay(update.time)) <=
                                 hours.sessionMinute(minuteOfDay(minutes_.back().time))) {
        Minute& last = minutes_.back();
        last.price = update.price;
        last.time = time;
        // Within one minute the latest price wins and the volumes add up as integers; a price
        // stamped earlier than the last minute also folds into it.
        last.volume = std::to_string(common::leadingInteger(last.volume) +
                                     common::leadingInteger(update.volume));
    } else {
        minutes_.push_back({update.price, {}, update.volume, time});
    }
    computeRange();
    return true;
}

void TrendSeries::computeRange() {
    long long largest = 0;
    for (std::size_t i = 0; i < minutes_.size(); ++i) {
        const double price = common::leadingNumber(minutes_[i].price);
        // The first minute seeds both extremes, so values left over from an earlier series cannot
        // widen the range.
        if (i == 0) highest_ = lowest_ = price;
        highest_ = std::max(highest_, price);
        lowest_ = std::min(lowest_, price);
        largest = std::max<long long>(largest, common::leadingInteger(minutes_[i].volume));
    }
    const double p = prevClose();
    // With a previous close of 100, a high of 103 and a low of 98, D = max(3, 2) = 3.
    deviation_ = std::max(highest_ - p, std::fabs(p - lowest_));
    volumeTop_ = volumeScaleMax(largest);
}

int TrendSeries::yOfPrice(double price, const TrendLayout& layout, const Grid& priceGrid) const {
    // With 6 lines at a step of 35, half = 105 pixels; with D = 3, a price of 103 then sits 105
    // pixels above the centre, on the top line.
    const double half = (priceGrid.lines / 2) * priceGrid.step;
    const double p = prevClose();
    // A flat day (every price at the previous close) has no range: its points lie on the centre.
    if (deviation_ <= 0) return layout.centre;
    if (price >= p) return static_cast<int>(layout.centre - half * (price - p) / deviation_);
    return static_cast<int>(layout.centre + half * (p - price) / deviation_);
}

double TrendSeries::priceAtY(int y, const TrendLayout& layout, const Grid& priceGrid) const {
    const double half = (priceGrid.lines / 2) * priceGrid.step;
    // Without a range or a price band there is nothing to invert, so every height reads as the
    // previous close.
    if (deviation_ <= 0 || half <= 0) return prevClose();
    return prevClose() + (layout.centre - y) * deviation_ / half;
}

std::vector<TrendPoint> TrendSeries::points(const TrendLayout& layout, const MarketHours& hours,
                                            const Grid& priceGrid) {
    std::vector<TrendPoint> out;
    out.reserve(minutes_.size());
    // Running sums give a cumulative volume-weighted average: each point's average covers the
    // minutes up to and including it.
    double sumValue = 0, sumVolume = 0;
    for (Minute& m : minutes_) {
        const double price = common::leadingNumber(m.price);
        const double volume = static_cast<double>(common::leadingInteger(m.volume));
        sumValue += volume * price;
        sumVolume += volume;
        // Without any volume (as forex quotes come) the average is the price itself.
        const double average = sumVolume > 0 ? sumValue / sumVolume : price;
        m.average.clear();
        common::formatFixed6(average, m.average);
        out.push_back({layout.xOfMinute(hours.sessionMinute(minuteOfDay(m.time)), hours),
                       yOfPrice(price, layout, priceGrid), yOfPrice(average, layout, priceGrid)});
    }
    return out;
}

GridLabel priceLabel(int k, int lines, double prevClose, double deviation, int precision) {
    const double half = lines / 2;
    // ratio is the fraction of the previous close that one line stands for. With a close of 100, D
    // = 3 and 6 lines: half = 3 and ratio = 0.01, so k = 2 gives 102 with "+2.00%" and k = −3
    // gives 97 with "-3.00%".
    const double ratio = prevClose != 0 && half > 0 ? (deviation / prevClose) / half : 0;
    GridLabel label;
    if (k == 0) {
        label.left = common::roundPriceText(fixed(prevClose), precision);
        label.right = "+0.00%";
        return label;
    }
    const int n = std::abs(k);
    const double price = k > 0 ? (1 + n * ratio) * prevClose : (1 - n * ratio) * prevClose;
    label.colour = k > 0 ? 1 : 2;
    // A zero previous close gives no base for prices or percentages.
    if (prevClose == 0) {
        label.left = "0.00";
        label.right = "0.00%";
        return label;
    }
    // Below the centre a line that stands for no price a market has is labelled "0.00".
    const bool outOfRange = k < 0 && (price < 0 || price > 999999);
    label.left = outOfRange ? "0.00" : common::roundPriceText(fixed(price), precision);
    // A line at a price of 0 stands for no change to write a sign to.
    label.right = k < 0 && price == 0 ? percent(0) : (k > 0 ? "+" : "-") + percent(n * ratio * 100);
    return label;
}

// u counts lines down from the top. With 4 lines, f = 25: u = 1 gives (2−1)·25+50 = 75 ("+75%"),
// and u = 3 gives (4−3)·25 = 25.
std::string volumePercentLabel(int u, int lines) {
    if (u == 0) return "+100%";
    if (lines > 0 && u == lines / 2) return "+50%";
    const int f = lines > 0 ? 100 / lines : 0;
    const int value = u < lines / 2 ? static_cast<int>((lines / 2 - u) * f + 50)
                                    : static_cast<int>((lines - u) * f);
    return "+" + std::to_string(value) + "%";
}

}  // namespace trend
