#pragma once

#include "client/market/MarketClock.h"
#include "client/market/ServerConfig.h"
#include "client/net/SessionInfo.h"
#include "client/services/MarketCalendarClient.h"
#include "client/services/ServerTimeDriver.h"
#include "client/ui/ChartPanes.h"
#include "client/ui/TradeDesk.h"
#include "client/ui/WatchTab.h"
#include "client/ui/core/BoardGroups.h"
#include "client/ui/core/ClientSession.h"
#include "client/ui/core/ContractSearch.h"
#include "client/ui/core/MarketLinkNotice.h"
#include "platform/DayLog.h"
#include "platform/Folders.h"
#include "platform/ManualResetEvent.h"
#include "platform/gui/MsgWindow.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class CCaptionBar;
class CKeyboardSearch;
class CQuoteBoardDlg;
class CStatusBar;
class CTabCtrlEx;
class CTradeDlg;
class LoginDialog;

// The main window: custom caption, toolbar, quote board tabs, trade panel and status bar. It logs
// in through the login window, then runs the links and their workers and shows the live board.
class CQuodeskDlg : public platform::MsgWindow {
  public:
    static constexpr const char* kCaption = "Velmora";

    explicit CQuodeskDlg(platform::Folders folders);
    ~CQuodeskDlg() override;

    // Everything up to the login and, after a login, the frame and the links. False when the
    // program should end (user file damaged, login abandoned).
    bool start();
    // Called with the login window once it shows (scripted logins and tests).
    std::function<void(LoginDialog&)> onLoginShown;

    // For tests and tools.
    CTabCtrlEx& tabs() { return *tabs_; }
    CStatusBar& statusBar() { return *status_; }
    CTradeDlg& tradePanel() { return *trade_; }
    const ui::BoardGroups& board() const { return groups_; }
    ChartPanes& charts() { return *charts_; }
    TradeDesk& tradeDesk() { return *tradeDesk_; }
    CQuoteBoardDlg* page(int index) const;  // a group's page, or the watch tab's
    WatchTab& watchTab() { return *watch_; }
    CKeyboardSearch& keyboardSearch() { return *searchBox_; }
    int loginResult() const { return loginResult_; }
    // Stops every worker and link, dispatching meanwhile so that blocked senders finish.
    void shutDown();

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showAbout();
    std::string installedVersion() const;  // of the program folder's update list
    bool login();
    void startHousekeeping();
    void checkForUpdate(LoginDialog& dialog);
    std::thread readServerLines(LoginDialog& dialog, bool measureAgain);
    void buildFrame();
    void startLinks();
    void layout();
    int shownDeskHeight() const;
    void toggleTradePanel();
    void floatTradePanel();
    void onContractList(const net::ContractListHeader& header, const net::ContractTable& table);
    void onQuoteBlock(const market::QuoteBlock& block);
    void onLinkEvent(int link, int state);
    void noteStaleLink(const void* link, bool stale);
    void noteQuietLink(const void* link, long seconds);
    void showLinkNotice();
    void refreshPage(std::size_t group);
    int precisionOfGroup(std::size_t group) const;
    // The server clock's refresh, and the least time after one that a quote hand-over takes the
    // next one along (the feed's cycle is 100 ms).
    static constexpr int kClockRefreshMs = 300;
    static constexpr int kClockRideMs = 80;
    void startClockDisplay();
    void showServerClock();
    void onViewKey(int key);
    CQuoteBoardDlg* newPage();
    void showBoardMenu(const std::string& code, QPoint at);
    void setWatched(const std::string& code, bool watched);
    void prepareOrder(bool sell);
    bool openSearch(const QKeyEvent& press);
    bool panelKey(const QWidget& widget, const QKeyEvent& press);
    void restoreWindow();
    void rememberWindow() const;

    platform::Folders folders_;
    platform::DayLog log_{folders_.log};
    market::ServerConfig servers_;
    net::SessionInfo session_;
    std::unique_ptr<services::MarketCalendarClient> calendar_;
    market::MarketClock clock_;
    std::unique_ptr<ui::ClientSession> clientSession_;  // links, workers, account state
    std::atomic<int> loginResult_{-2};
    std::string supportPhone_;
    std::string lastUser_;
    std::mutex serverLinesMutex_;

    CCaptionBar* caption_ = nullptr;
    QWidget* client_ = nullptr;
    QWidget* toolbar_ = nullptr;
    CTabCtrlEx* tabs_ = nullptr;
    CTradeDlg* trade_ = nullptr;
    CStatusBar* status_ = nullptr;
    QTimer clockTimer_;         // refreshes the server clock when no quotes come
    QElapsedTimer clockShown_;  // since the server clock was last refreshed
    std::string shownClock_;
    bool serverTimeKnown_ = false;  // the server-time helper has answered
    bool tradeShown_ = true;
    QWidget* dragLine_ = nullptr;  // the splitter's line while it is dragged
    bool dragging_ = false;

    ui::BoardGroups groups_;
    std::vector<CQuoteBoardDlg*> pages_;  // by group index; owned by the tab control
    ui::MarketLinkNotice linkNotice_;     // market links down or silent
    bool boardUsed_ = false;              // the trader has picked a contract or a tab
    QString placedTab_;                   // the tab the last contract list left shown
    bool flashChanges_ = true;
    std::filesystem::path userSettings_;  // the trader's own file: watch list, window
    std::string rememberedTab_;           // GBK; shown once it arrives, unless the trader picks
    int deskHeight_ = 0;  // of the docked trade panel, dragged or remembered; 0: the default
    std::unique_ptr<WatchTab> watch_;
    ui::ContractSearch search_;
    CKeyboardSearch* searchBox_ = nullptr;

    std::unique_ptr<ChartPanes> charts_;    // chart panes, view switch, fetches, follower
    std::unique_ptr<TradeDesk> tradeDesk_;  // the desk, orders, positions, queries
    std::unique_ptr<services::ServerTimeDriver> serverTime_;
    std::thread statistics_;

    bool shutDown_ = false;
};
