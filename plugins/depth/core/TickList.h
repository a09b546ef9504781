#pragma once

#include "common/ColorRef.h"
#include "plugins/depth/core/DepthRecords.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace depth {

inline constexpr common::ColorRef kUpColour = common::rgb(255, 60, 57);
inline constexpr common::ColorRef kDownColour = common::rgb(0, 231, 0);
inline constexpr common::ColorRef kLevelColour = common::rgb(231, 231, 231);

// Where the panel's parts lie for a height and a level mode: the sell/buy separator, the bottom
// of the depth area and the number of tick rows (never negative).
struct DepthLayout {
    int separator = 0;
    int depthBottom = 0;
    int tickRows = 0;

    static DepthLayout of(int height, bool fiveLevels);
};

// Red above, green below, grey level: `value` against `reference`, both first rounded to the
// precision; a text that is not a number is grey.
common::ColorRef colourAgainst(std::string_view value, std::string_view reference, int precision);

// The day's trade ticks of the panel, oldest first, bounded to the newest kMaxTicks, with the
// minute markers and colours of each and the selection of a row.
class TickList {
  public:
    static constexpr std::size_t kMaxTicks = 200000;

    struct Tick {
        std::string time;  // "P#HH:MM:SS" (a new minute) or "C#HH:MM:SS"
        std::string price;
        common::ColorRef priceColour = 0;
        std::string volume;
        common::ColorRef volumeColour = 0;
        std::int32_t number = 0;
        std::uint64_t sequence = 0;  // from 0 after a clear
        std::string countText;
        std::string sideText;
    };

    explicit TickList(std::size_t bound = kMaxTicks) : bound_(bound) {}

    void append(const DepthTick& tick, std::string_view prevClose, int precision);
    // Frees every tick and switches the selection off; the last price and time stay.
    void clear();
    // Another contract: its latest price is the reference of the next volume colour, and the
    // next tick starts a minute.
    void contractChanged(std::string latestPrice);

    std::size_t size() const { return ticks_.size(); }
    const Tick& at(std::size_t index) const { return ticks_[index]; }
    const std::deque<Tick>& ticks() const { return ticks_; }

    // The ticks drawn in `rows` rows, top row first.
    std::vector<const Tick*> visible(int rows) const;

    // Selection. A double-click on `row` toggles it (on only with more ticks than rows); a click
    // moves it; keys queue a move acted on by applyPendingKey (at the next paint).
    bool selecting() const { return selecting_; }
    int selectedRow() const { return selectedRow_; }
    void toggleSelection(int row, int rows);
    void selectRow(int row, int rows);
    void clearSelection() { selecting_ = false; }
    enum class Key { None, Up, Down };
    void queueKey(Key key) { pending_ = key; }
    void applyPendingKey(int rows);
    // The level mode changed: the selection shows the newest ticks again.
    void resetView(int rows);

    // The time shown for a tick: "HH:MM" for a new minute or the top row, else six blanks and
    // ":SS".
    static std::string shownTime(const Tick& tick, bool topRow);

  private:
    std::uint64_t firstSequence() const { return ticks_.empty() ? next_ : ticks_.front().sequence; }
    std::uint64_t scrollLimit(int rows) const;

    std::size_t bound_;
    std::deque<Tick> ticks_;
    std::uint64_t next_ = 0;
    std::string lastPrice_;
    std::string lastTime_;
    bool selecting_ = false;
    int selectedRow_ = 0;
    std::uint64_t firstVisible_ = 0;  // sequence of the top row while selecting
    Key pending_ = Key::None;
};

}  // namespace depth
