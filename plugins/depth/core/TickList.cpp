/*
 * Implements the tick list and the panel's layout and colour helpers. append turns each host
 * record into a Tick with a sequence number, colours and a minute marker, and drops the oldest
 * tick beyond the bound. Sequence numbers rise by one per append and restart at 0 only on clear.
 * While selecting, firstVisible_ - firstSequence() is therefore the deque index of the top row.
 * Keys are only queued; applyPendingKey must run with the current row count before visible reads
 * the window.
 */
#include "plugins/depth/core/TickList.h"

#include "common/Numbers.h"
#include "common/PriceText.h"

#include <algorithm>
#include <utility>

namespace depth {
namespace {

// True only for a text with at least one digit and no chars other than digits, '.', '-' and '+'.
// For example "12.5" passes, while "---" and "" fail.
bool isNumber(std::string_view text) {
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != '-' && c != '+')
            return false;
    }
    return digit;
}

}  // namespace

DepthLayout DepthLayout::of(int height, bool fiveLevels) {
    DepthLayout layout;
    layout.separator = fiveLevels ? 160 : 60;
    layout.depthBottom = fiveLevels ? 290 : 90;
    // Integer division drops partial rows, and max turns a short panel into 0 rows. For example,
    // height 500 in one-level mode gives (500 - 90 - 210) / 20 = 10.
    layout.tickRows = std::max(0, (height - layout.depthBottom - 210) / 20);
    return layout;
}

common::ColorRef colourAgainst(std::string_view value, std::string_view reference, int precision) {
    const std::string v = common::roundPriceText(value, precision);
    const std::string r = common::roundPriceText(reference, precision);
    // Both sides are rounded first, so prices equal at the precision count as level.
    if (!isNumber(v) || !isNumber(r)) return kLevelColour;
    const double a = common::leadingNumber(v), b = common::leadingNumber(r);
    // For example "10.5" against "10.2" gives the up colour, and equal values give the level
    // colour.
    return a > b ? kUpColour : (a < b ? kDownColour : kLevelColour);
}

void TickList::append(const DepthTick& record, std::string_view prevClose, int precision) {
    Tick tick;
    tick.price = record.price;
    tick.volume = record.volume;
    tick.countText = record.countText;
    tick.sideText = record.sideText;
    tick.number = record.number;
    tick.sequence = next_++;
    tick.priceColour = colourAgainst(record.price, prevClose, precision);
    // Up colour only when a previous price is known and lower than this one; the first tick, or an
    // equal or lower price, gets the down colour.
    tick.volumeColour = !lastPrice_.empty() && common::leadingNumber(lastPrice_) <
                                                   common::leadingNumber(record.price)
                            ? kUpColour
                            : kDownColour;
    lastPrice_ = record.price;
    // The first five characters ("HH:MM") decide. "09:30:59" followed by "09:31:00" starts a
    // minute, and so does the first tick after contractChanged cleared lastTime_.
    const bool newMinute =
        lastTime_.empty() || lastTime_.substr(0, 5) != std::string_view(record.time).substr(0, 5);
    tick.time = (newMinute ? "P#" : "C#") + record.time;
    lastTime_ = record.time;
    ticks_.push_back(std::move(tick));
    // Only the oldest tick goes; sequence numbers keep counting, so front().sequence rises above
    // 0.
    if (ticks_.size() > bound_) ticks_.pop_front();
    // If the top row of a selection was just dropped, the window moves to the oldest kept tick so
    // the index above never goes negative.
    firstVisible_ = std::max(firstVisible_, firstSequence());
}

void TickList::clear() {
    ticks_.clear();
    // Sequences restart at 0, so the view fields are reset with them.
    next_ = 0;
    selecting_ = false;
    firstVisible_ = 0;
    pending_ = Key::None;
}

void TickList::contractChanged(std::string latestPrice) {
    lastPrice_ = std::move(latestPrice);
    lastTime_.clear();
}

// Highest top-row sequence that still ends with the newest tick on the bottom row, never below the
// oldest kept. For example, sequences 0..99 with 10 rows give 90. A row count of 0 or less counts
// as 1.
std::uint64_t TickList::scrollLimit(int rows) const {
    if (ticks_.empty()) return next_;
    const std::uint64_t newest = ticks_.back().sequence;
    const auto span = static_cast<std::uint64_t>(std::max(rows, 1) - 1);
    return std::max(firstSequence(), newest >= span ? newest - span : 0);
}

std::vector<const TickList::Tick*> TickList::visible(int rows) const {
    std::vector<const Tick*> out;
    if (rows <= 0 || ticks_.empty()) return out;
    // Without a selection, the last `rows` ticks are shown; with 100 ticks and 10 rows that is
    // indices 90 to 99.
    std::size_t from = ticks_.size() > static_cast<std::size_t>(rows)
                           ? ticks_.size() - static_cast<std::size_t>(rows)
                           : 0;
    // While selecting, the window starts at firstVisible_ and may end before the newest tick.
    if (selecting_) from = static_cast<std::size_t>(firstVisible_ - firstSequence());
    for (std::size_t i = from; i < ticks_.size() && out.size() < static_cast<std::size_t>(rows);
         ++i)
        out.push_back(&ticks_[i]);
    return out;
}

void TickList::toggleSelection(int row, int rows) {
    if (selecting_) {
        selecting_ = false;
        return;
    }
    // The selection switches on only when there are more ticks than rows, that is, only when
    // scrolling is possible.
    if (rows <= 0 || ticks_.size() <= static_cast<std::size_t>(rows)) return;
    // The selection starts on the rows that are on screen and can scroll back to the oldest tick.
    selecting_ = true;
    // The view starts on the page already on screen, the newest ticks.
    firstVisible_ = scrollLimit(rows);
    selectedRow_ = std::clamp(row, 0, rows - 1);
}

void TickList::selectRow(int row, int rows) {
    if (selecting_ && rows > 0) selectedRow_ = std::clamp(row, 0, rows - 1);
}

void TickList::applyPendingKey(int rows) {
    // The queued key is consumed even when nothing is selected, so a key pressed while the
    // selection is off is lost.
    const Key key = std::exchange(pending_, Key::None);
    if (!selecting_ || rows <= 0) return;
    // If the panel shrank, the selected row is pulled back inside the rows that are left.
    selectedRow_ = std::min(selectedRow_, rows - 1);
    if (key == Key::Up) {
        // Up on the top row scrolls one tick back, stopping at the oldest.
        if (selectedRow_ > 0)
            --selectedRow_;
        else if (firstVisible_ > firstSequence())
            --firstVisible_;
    } else if (key == Key::Down) {
        // Down on the bottom row scrolls one tick forward, stopping where the newest tick reaches
        // the bottom.
        if (selectedRow_ < rows - 1)
            ++selectedRow_;
        else if (firstVisible_ < scrollLimit(rows))
            ++firstVisible_;
    }
}

void TickList::resetView(int rows) {
    firstVisible_ = scrollLimit(rows);
    if (rows > 0) selectedRow_ = std::min(selectedRow_, rows - 1);
    // The selection ends once the new row count shows every tick.
    if (rows <= 0 || ticks_.size() <= static_cast<std::size_t>(rows)) selecting_ = false;
}

std::string TickList::shownTime(const Tick& tick, bool topRow) {
    const std::string_view time =
        std::string_view(tick.time).substr(std::min<std::size_t>(2, tick.time.size()));
    const bool minuteStart = tick.time.rfind("P#", 0) == 0;
    // For example "P#09:31:00" shows "09:31".
    if (topRow || minuteStart) return std::string(time.substr(0, 5));
    // "C#09:31:05" below the top row shows six blanks and ":05".
    return "      " + std::string(time.size() >= 3 ? time.substr(time.size() - 3) : time);
}

}  // namespace depth
