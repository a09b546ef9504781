#pragma once

#include "plugins/trend/core/TrendRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trend {

// Market hours in minutes since midnight; the close lies after the open (raised by a day when
// the session runs past midnight). The time axis is labelled at the open, at the first half hour
// after it and every 30 minutes up to the close.
struct MarketHours {
    int open = 0;
    int close = 0;
    std::vector<std::string> axisTexts;

    int length() const { return close - open; }
    // A minute of the day on the session's scale: minutes before the open count a day later.
    int sessionMinute(int minuteOfDay) const {
        return minuteOfDay < open ? minuteOfDay + 1440 : minuteOfDay;
    }
};

MarketHours marketHours(std::string_view openText, std::string_view closeText);

// hours·60 + minutes of "HH:MM..." or of the time part of "yyyymmdd HH:MM:SS".
int minuteOfDay(std::string_view time);

// The volume scale's top: 1.1 × the largest volume, at least 10, raised to a multiple of 10.
long long volumeScaleMax(long long largest);

// A grid of lines over a band of the window: its count, its pixel step and whether labels fit.
struct Grid {
    int lines = 2;
    int step = 0;
    bool labels = true;
};
Grid gridFor(int band);  // band: the height from which 40 is taken, S for prices, H − S volumes

// Where things lie in a W × H window.
struct TrendLayout {
    int width = 0;
    int height = 0;
    int split = 0;   // between the price and the volume area
    int centre = 0;  // the previous close's line
    double pixelsPerMinute = 0;

    static TrendLayout of(int width, int height, const MarketHours& hours);
    int xOfMinute(int sessionMinute, const MarketHours& hours) const;
};

struct TrendPoint {
    int x = 0;
    int y = 0;
    int averageY = 0;
};

// The day's minutes of one contract, its price range and its average price. Writes prices it
// computes with "%f" as the plug-in's records do.
class TrendSeries {
  public:
    struct Minute {
        std::string price;
        std::string average;
        std::string volume;
        std::string time;  // "yyyymmdd HH:MM:SS"
    };

    // Takes the packet's header and minutes and frees the packet. False (the packet freed, the
    // series unchanged) when the code or the name is empty.
    bool load(TrendTradePacket* packet);
    // Folds a live price (time "HH:MM:SS") dated `today` into the last minute or appends a minute.
    // A price before any loaded packet is ignored (false).
    bool addLive(const TrendTradeNode& update, std::string_view today, const MarketHours& hours);
    void clear();

    const std::vector<Minute>& minutes() const { return minutes_; }
    bool loaded() const { return loaded_; }
    const TrendTradePacket& header() const { return header_; }

    double prevClose() const;
    double highest() const { return highest_; }
    double lowest() const { return lowest_; }
    double deviation() const { return deviation_; }  // D: the larger distance from the close
    long long volumeTop() const { return volumeTop_; }

    // The points of each minute; the average price is written into the minutes ("%f").
    std::vector<TrendPoint> points(const TrendLayout& layout, const MarketHours& hours,
                                   const Grid& priceGrid);
    // The y of a price on the scale centred on the previous close (no division by a zero range).
    int yOfPrice(double price, const TrendLayout& layout, const Grid& priceGrid) const;
    // The price a height of the price area stands for (yOfPrice read backwards).
    double priceAtY(int y, const TrendLayout& layout, const Grid& priceGrid) const;

  private:
    void computeRange();

    TrendTradePacket header_;  // texts only: the links are never kept
    std::vector<Minute> minutes_;
    bool loaded_ = false;
    double highest_ = 0, lowest_ = 0, deviation_ = 0;
    long long volumeTop_ = 10;
};

// Left and right labels of the price grid: line k above the centre (k > 0), below (k < 0) or
// the centre (0), each with its colour code 1 up, 2 down, 0 level.
struct GridLabel {
    std::string left;
    std::string right;
    int colour = 0;
};
GridLabel priceLabel(int k, int lines, double prevClose, double deviation, int precision);

// The right-hand label of volume grid line u of `lines` ("+100%", "+50%" …).
std::string volumePercentLabel(int u, int lines);

}  // namespace trend
