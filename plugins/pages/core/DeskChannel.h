#pragma once

// The message numbers of the desk's channel. The desk is unit 1, order entry 2, positions 3,
// today's orders 4, today's trades 5, queries 6, password 7: messages into unit k are
// 1000 + 100k + 24 and upward, messages out of it 1000 + 100k + 74 and upward.
namespace desk {

constexpr unsigned into(int unit, int n = 0) {
    return static_cast<unsigned>(1000 + 100 * unit + 24 + n);
}
constexpr unsigned outOf(int unit, int n = 0) {
    return static_cast<unsigned>(1000 + 100 * unit + 74 + n);
}

enum Message : unsigned {
    kHeaderInfo = into(1),             // 1124 DeskHeaderInfo*
    kOrderEntry = into(2),             // 1224 OrderEntryContract*
    kOrderEntryDone = into(2, 1),      // 1225 PageNotice*: the host has handled the last action
    kOrderEntrySide = into(2, 2),      // 1226 wParam 0 buy, 1 sell: the form takes the side and
                                       // the caret goes to the quantity
    kPositionRows = into(3),           // 1324 PageRowUpdate*
    kPositionButtons = into(3, 1),     // 1325 PageButtonState*
    kOrdersRows = into(4),             // 1424
    kOrdersButtons = into(4, 1),       // 1425
    kTradesRows = into(5),             // 1524
    kQueryFundsText = into(6),         // 1624 RichTextRecord*
    kQueryFundsNotice = into(6, 1),    // 1625 PageNotice*
    kQueryDetailText = into(6, 2),     // 1626
    kQueryDetailNotice = into(6, 3),   // 1627
    kQueryHistoryText = into(6, 4),    // 1628
    kQueryHistoryNotice = into(6, 5),  // 1629
    kPasswordNotice = into(7),         // 1724 PageNotice*
    kRelay = 2024,                     // platform::MessageRecord*
    kOrderPanelFold = 3024,            // wParam the fold flag

    kNodeSelected = outOf(1),         // 1174 std::string*
    kDeskCommand = outOf(1, 1),       // 1175 std::string*
    kOrderEntryEvent = outOf(2, 1),   // 1275 OrderForm*
    kPositionCommand = outOf(3),      // 1374 std::string*
    kPositionSelected = outOf(3, 1),  // 1375 std::string*
    kOrdersCommand = outOf(4),        // 1474 std::string* (the rows text right behind it)
    kOrdersSelected = outOf(4, 1),    // 1475
    kTradesCommand = outOf(5),        // 1574
    kTradesSelected = outOf(5, 1),    // 1575
    kQueryTab = outOf(6),             // 1674 QueryTab*
    kQueryCommand = outOf(6, 2),      // 1676 QueryRequest*
    kPasswordChange = outOf(7),       // 1774 PasswordChange*
};

// The caption text and the rows text of today's orders' messages, one behind the other.
struct OrdersMessageText {
    std::string caption;
    std::string rows;
};

}  // namespace desk
