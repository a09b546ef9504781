#pragma once

#include "common/ColorRef.h"

#include <optional>
#include <string>

// The main window's decisions that need no window: texts of link events, the split of the client
// area, and the reading of the user file.
namespace ui {

struct LinkEventView {
    int pane = 0;          // status pane to write, 0 for none
    std::string paneText;  // UTF-8
    std::string notice;    // trade panel notice (UTF-8), empty for none
    common::ColorRef noticeColour = 0;
    bool accountLine = false;  // the panel shows the account line instead of a notice
    bool clearAccountLists = false;
    bool noticeLinkOn = false;  // the notice is the account-opening one: the header's flag is set
};

// What the window shows for message 11102 (link 3 TRADE, 4 QUERY) given the other link's state.
LinkEventView linkEventView(int link, int state, bool queryConnected, bool tradeConnected,
                            const std::string& phone);

// Status pane 3's clock (UTF-8). Until the server-time helper has answered, the time shown is the
// local clock's, and the pane says the server's time is not known yet.
std::string serverClockText(bool synchronised, const std::string& dateTime);

// The trade panel's share of the client height: 380, or height − 100 below 480.
int tradePanelHeight(int clientHeight);
// A dragged split position: the mouse's y, at least 100.
int splitFromDrag(int mouseY);
// The docked trade panel's height (from the split to the client area's bottom, status bar
// included), kept usable: the order form whole and the board at least a few rows high, as far
// as the client's height allows; below that, the default share.
int deskHeightWithin(int wanted, int clientHeight);
// The band between the board and the docked panel, where the split is dragged.
inline constexpr int kSplitBand = 5;

// The last user name from "usrcfg.ini" (GBK), or the error text (UTF-8, the file named on its
// last line) that ends the program. A user folder that cannot be written ends nothing: the
// warning (UTF-8) names it, and the login goes on without saving the user name.
struct UserFileRead {
    std::string userName;
    std::string error;
    std::string warning;
};
UserFileRead readLastUser(const std::string& path);

}  // namespace ui
