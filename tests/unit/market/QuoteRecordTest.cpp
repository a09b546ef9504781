/*
 * Checks how a quote record applies one keyed text value at a time: which fields a value moves,
 * how tick volume, change and change percent are derived, and which prices are refused as past any
 * contract's bounds. The market worker's live quote shares that price rule. The fixed-capacity
 * live text at the end keeps a value and writes it into a field only when it changed since the
 * last update.
 */
#include "client/market/LiveQuote.h"
#include "client/market/QuoteRecord.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using market::QuoteRecord;
using net::QuoteKey;

TEST(QuoteRecord, LastPriceMovesHighLowAndSetsTheBit) {
    QuoteRecord q;
    q.apply(QuoteKey::High, "10");
    q.apply(QuoteKey::Low, "9");
    // The bits are cleared by hand so that only the next update's bits are seen.
    q.changeBits = 0;
    q.apply(QuoteKey::Last, "11");
    EXPECT_EQ(q.last, "11");
    EXPECT_EQ(q.high, "11");
    EXPECT_EQ(q.low, "9");
    EXPECT_EQ(q.changeBits, QuoteRecord::kLastMovedBit);
    q.apply(QuoteKey::Last, "8.5");
    EXPECT_EQ(q.low, "8.5");
    q.changeBits = 0;
    // Prices compare as numbers, so 8.50 equals the last of 8.5 and sets no move bit.
    q.apply(QuoteKey::Last, "8.50");  // same number: no move
    EXPECT_EQ(q.changeBits, 0);

    QuoteRecord fresh;  // an empty low reads as 0 and is never lowered by a trade
    fresh.apply(QuoteKey::Last, "5");
    EXPECT_EQ(fresh.low, "");
    EXPECT_EQ(fresh.high, "5");
    fresh.apply(QuoteKey::Last, "");
    EXPECT_EQ(fresh.last, "");
}

TEST(QuoteRecord, FieldRules) {
    const struct {
        QuoteKey key;
        const char* value;
        std::string QuoteRecord::*field;
        const char* expected;
    } cases[] = {
        {QuoteKey::BidSize, "-1", &QuoteRecord::bidSize, ""},
        {QuoteKey::BidSize, "0", &QuoteRecord::bidSize, "0"},
        {QuoteKey::AskSize, "", &QuoteRecord::askSize, ""},
        {QuoteKey::Bid, "0", &QuoteRecord::bid, ""},
        {QuoteKey::Ask, "1.5", &QuoteRecord::ask, "1.5"},
        {QuoteKey::High, "-2", &QuoteRecord::high, ""},
        {QuoteKey::PrevClose, "0", &QuoteRecord::prevClose, "0"},
        {QuoteKey::PrevClose, "-1", &QuoteRecord::prevClose, ""},
        {QuoteKey::PrevClose, "", &QuoteRecord::prevClose, ""},
        {QuoteKey::SessionStart, "", &QuoteRecord::sessionStart, "06:00:00"},
        {QuoteKey::SessionStop, "", &QuoteRecord::sessionStop, "24:00:00"},
        {QuoteKey::SessionStart, "21:30:00", &QuoteRecord::sessionStart, "21:30:00"},
    };
    // Each case starts from an empty record: a negative size or price and a zero bid leave the
    // field empty, a zero size or previous close is kept, and empty session times take 06:00:00
    // and 24:00:00.
    for (const auto& c : cases) {
        QuoteRecord q;
        q.apply(c.key, c.value);
        EXPECT_EQ(q.*c.field, c.expected) << c.value;
    }
}

TEST(QuoteRecord, TickVolumeFromCumulativeVolume) {
    const struct {
        const char* before;
        const char* after;
        const char* tick;
        bool traded;
    } cases[] = {{"100", "130", "30", true},
                 {"0", "130", "0", false},
                 {"130", "100", "0", false},
                 {"100", "-5", "0", false},
                 {"100", "0", "0", false}};
    // Tick volume is the rise in cumulative volume when the earlier volume was above zero and the
    // new one is higher: 100 to 130 gives 30 and the traded bit, while a first volume, a fall, a
    // negative or a zero gives 0 and no bit.
    for (const auto& c : cases) {
        QuoteRecord q;
        q.volume = c.before;
        q.apply(QuoteKey::Volume, c.after);
        EXPECT_EQ(q.tickVolume, c.tick) << c.before << "->" << c.after;
        EXPECT_EQ((q.changeBits & QuoteRecord::kTradedBit) != 0, c.traded);
    }
}

TEST(QuoteRecord, ChangeAndPercentAgainstThePreviousClose) {
    QuoteRecord q;
    q.apply(QuoteKey::Last, "11");
    EXPECT_EQ(q.change, "");
    EXPECT_EQ(q.changePct, "0");
    // With previous close 10 and last 11, the change is 1 and the percent is 1 over 10 times 100,
    // both printed with six decimals.
    q.apply(QuoteKey::PrevClose, "10");
    EXPECT_EQ(q.change, "1.000000");
    EXPECT_EQ(q.changePct, "10.000000");
    // A zero close makes the change the whole last price and leaves the percent at 0 instead of
    // dividing by zero.
    q.apply(QuoteKey::PrevClose, "0");
    EXPECT_EQ(q.prevClose, "0");
    EXPECT_EQ(q.change, "11.000000");
    EXPECT_EQ(q.changePct, "0");
    q.apply(QuoteKey::PrevClose, "12");
    EXPECT_EQ(q.change, "-1.000000");
    EXPECT_EQ(q.changePct, "-8.333333");
}

std::vector<std::string> textsOf(const QuoteRecord& q) {
    return {q.last, q.bidSize, q.bid,       q.askSize, q.ask,    q.volume,
            q.high, q.low,     q.prevClose, q.open,    q.change, q.changePct};
}

// A price no contract can hold (more than 16 characters, a billion or more) is dropped and leaves
// the quote as it was: it never becomes the day's high or low. Sizes and volumes are no prices.
TEST(QuoteBounds, PricesPastWhatAContractHoldsAreDropped) {
    const struct {
        QuoteKey key;
        const char* value;
        bool kept;
    } cases[] = {
        {QuoteKey::Last, "45.75", true},
        {QuoteKey::Last, "999999999.99", true},
        {QuoteKey::Last, "99999999999999999999.99", false},
        {QuoteKey::Last, "1000000000", false},
        {QuoteKey::Last, "-1000000000", false},
        {QuoteKey::High, "1234567890123456", false},
        {QuoteKey::Low, "0.00000000000001", true},    // 16 characters
        {QuoteKey::Bid, "0.000000000000001", false},  // 17 characters
        {QuoteKey::Ask, "12345678901234567", false},
        {QuoteKey::PrevClose, "1e400", true},  // reads as 1: only the leading number counts
        {QuoteKey::PrevClose, "5000000000", false},
        {QuoteKey::Open, "99999999999999999999.99", false},
        {QuoteKey::Volume, "99999999999999999999", true},
        {QuoteKey::BidSize, "1000000000000", true},
    };
    // Every case starts from the same filled record, so a kept value must change at least one text
    // and a dropped one must change none.
    for (const auto& c : cases) {
        QuoteRecord q;
        q.apply(QuoteKey::PrevClose, "45");
        q.apply(QuoteKey::High, "46");
        q.apply(QuoteKey::Low, "44");
        q.apply(QuoteKey::Last, "45.5");
        const std::vector<std::string> before = textsOf(q);
        EXPECT_EQ(q.apply(c.key, c.value), c.kept) << c.value;
        EXPECT_EQ(textsOf(q) == before, !c.kept) << c.value;

        // The market worker's live quote follows the same rule.
        market::LiveQuote live;
        // The same value is offered to a live quote, whose apply must report keeping or dropping
        // just as the record's does.
        EXPECT_EQ(live.apply({"C", c.key, c.value, std::numeric_limits<double>::quiet_NaN()}),
                  c.kept)
            << c.value;
    }
    EXPECT_FALSE(market::priceWithinBounds("1", std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(market::priceWithinBounds("1", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(market::priceWithinBounds("1", 1));
}

TEST(LiveText, KeepsEveryLengthUpToItsCapacityAndMarksChanges) {
    const std::string source = "0123456789.-+: 9876543210";
    for (std::size_t size = 0; size <= market::LiveText::kCapacity; ++size) {
        // The view starts one byte into the source, so the copy cannot rely on the text sitting at
        // the start of its buffer.
        const std::string_view text(source.data() + 1, size);  // not at the start of its bytes
        market::LiveText live;
        live.assign(text);
        EXPECT_EQ(live.view(), text) << size;
        std::string field = "old";
        live.update(field);
        EXPECT_EQ(field, text);
        field = "kept";
        live.update(field);  // unchanged since: the field is left alone
        EXPECT_EQ(field, "kept");
    }
    market::LiveText shorter;
    shorter.assign("45.25");
    // A shorter assignment replaces the whole earlier text and leaves no tail of 45.25.
    shorter.assign("7");
    EXPECT_EQ(shorter.view(), "7");
}

}  // namespace
