#pragma once

#include "common/ColorRef.h"

#include <array>
#include <cstdint>
#include <string>

// The records of the desk's message channel. Texts are GBK; a record goes by address during a
// synchronous send and the receiver copies what it keeps.

struct DeskHeaderInfo {
    common::ColorRef headerColour = 0xC0C0C0;
    std::string greeting;
    common::ColorRef greetingColour = 0;
    std::string funds;
    common::ColorRef fundsColour = 0;
    std::string third;
    common::ColorRef thirdColour = 0;
    std::int32_t linkOn = 0;
};

// kShowRow scrolls the list until the row is in sight.
enum RowOperation : std::int32_t {
    kInsertRow = 0,
    kSetCell = 1,
    kDeleteRow = 2,
    kDeleteAll = 3,
    kShowRow = 4,
};

struct PageRowUpdate {
    std::int32_t operation = kSetCell;
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::string text;
};

struct PageButtonState {
    std::string caption;
    std::int32_t enabled = 1;
    std::int32_t highlighted = 1;
};

struct PageNotice {
    std::string text;
    common::ColorRef colour = 0;
};

enum RichTextOperation : std::int32_t { kAppendText = 0, kClearText = 1, kFormatAndAppend = 2 };

struct RichTextRecord {
    std::int32_t operation = kAppendText;
    std::string text;
    std::string face;  // up to 31 bytes are used
    common::ColorRef colour = 0;
    std::int32_t height = 256;  // twips
    std::int32_t bold = 0;
};

// A query page's request: the command ("查询" or "打印") and the dates it carries (yyyymmdd).
struct QueryRequest {
    std::string command;
    std::string queryDate;
    std::string startDate;
    std::string endDate;
};

// The tab record of 1674: the caption of the tab chosen and an empty text.
struct QueryTab {
    std::string caption;
    std::string spare;
};

// The password page's request: current, new and repeated new password, unchecked.
struct PasswordChange {
    std::string current;
    std::string fresh;
    std::string again;
};

// The contract the order form follows (1224): name, code, the two further texts and the number
// of its contract list, a spare text, and the live ask and bid of its quote with the number of
// decimals its prices have.
struct OrderEntryContract {
    std::string name;
    std::string code;
    std::string second;
    std::string third;
    std::int32_t number = 0;
    std::string spare;
    std::string ask;
    std::string bid;
    std::int32_t precision = 2;
    std::int32_t stale = 0;  // 1: the market link is down, ask and bid are not live
};

// The order form's action (1275): side, price type, quantity, contract name, entered price, and
// the ask and bid the form shows; then the code of the contract the form follows, so that the
// host finds the contract by its code and never by a name two contracts may share.
struct OrderForm {
    std::array<std::string, 7> texts;
    std::string code;
};
