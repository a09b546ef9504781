#pragma once

#include "client/market/MarketClock.h"
#include "client/market/ServerConfig.h"
#include "client/net/SessionInfo.h"
#include "client/services/MarketCalendarClient.h"
#include "client/ui/core/BoardGroups.h"
#include "client/services/BarFetch.h"
#include "client/ui/core/ChartFollower.h"
#include "client/ui/core/ChartViews.h"
#include "client/ui/core/ClientSession.h"
#include "platform/Folders.h"
#include "platform/ManualResetEvent.h"
#include "platform/gui/MsgWindow.h"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class CCaptionBar;
class CKLineDlg;
class KTrendChartDlg;
class CQuoteBoardDlg;
class CStatusBar;
class CTabCtrlEx;
class CTradeDlg;
class LoginDialog;

// The main window: custom caption, toolbar, quote board tabs, trade panel and status bar. It logs
// in through the login window, then runs the links and their workers and shows the live board.
class CQuodeskDlg : public platform::MsgWindow, private ui::ChartViewHost {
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
    CKLineDlg& candlePane() { return *candles_; }
    KTrendChartDlg& trendPane() { return *trend_; }
    const ui::ChartViews& views() const { return views_; }
    int depthMode() const { return depthMode_; }
    // The contract whose depth link runs ("" when none does).
    const std::string& depthLinkCode() const { return clientSession_->depthCode(); }
    CQuoteBoardDlg* page(int index) const;
    int loginResult() const { return loginResult_; }
    // Stops every worker and link, dispatching meanwhile so that blocked senders finish.
    void shutDown();

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool login();
    std::thread readServerLines(LoginDialog& dialog, bool measureAgain);
    void buildFrame();
    void startLinks();
    void layout();
    void toggleTradePanel();
    void onContractList(const net::ContractListHeader& header, const net::ContractTable& table);
    void onQuoteBlock(const market::QuoteBlock& block);
    void onLinkEvent(int link, int state);
    void noteStaleLink(const void* link, bool stale);
    void refreshPage(std::size_t group);
    int precisionOfGroup(std::size_t group) const;
    void startClockDisplay();

    // The chart views (the view switch and its fetches live in views_).
    void buildChartPanes();
    std::string currentDay();
    void onViewKey(int key);
    bool onToolbar(unsigned message);
    void feedCharts(const market::QuoteBlock& block, std::size_t group, std::size_t row);
    void onLiveTick(const market::QuoteRecord& tick);
    void onDepthBook(std::uint64_t tag, const market::DepthBook& book);
    void setDepthLevelMode(bool fiveLevels, bool keepMode);
    void refillDepth(const std::string& code);
    void followContract(const std::string& code);
    void onPositionChosen(const std::string& rowText);
    const ui::BoardContract* selectedBoardContract(std::size_t* group = nullptr) const;
    const ui::BoardContract* contractOf(const std::string& code, std::size_t* group = nullptr) const;
    int precisionOfCode(const std::string& code) const;
    std::string productOf(const std::string& code) const;
    template <typename Each>
    void forEachPane(Each each);

    // ChartViewHost
    std::optional<services::FetchContract> selectedContract() override;
    void showView(int view) override;
    void checkToolbarButton(int button) override;
    void setStatus(const std::string& text) override;
    void stopDepth() override;
    void clearTrend(const TrendTradePacket& header, const std::string& open,
                    const std::string& close, int precision) override;
    void contractChanged(const std::string& code) override;
    void updateTitle(int period) override;
    void startFetch(services::FetchJob job) override;
    void handCandles(StockTradePacket* packet, int precision) override;
    void handTrend(TrendTradePacket* packet, const std::string& open, const std::string& close,
                   int precision) override;

    platform::Folders folders_;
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
    int split_ = 0;
    bool tradeShown_ = true;
    QWidget* dragLine_ = nullptr;  // the splitter's line while it is dragged
    bool dragging_ = false;

    ui::BoardGroups groups_;
    std::vector<CQuoteBoardDlg*> pages_;  // by group index; owned by the tab control
    std::set<const void*> staleLinks_;    // market links whose prices are not live

    CKLineDlg* candles_ = nullptr;
    KTrendChartDlg* trend_ = nullptr;
    ui::ChartViews views_{*this};
    std::unique_ptr<services::GetKChartDataInterfaceXX> barHistory_;
    std::unique_ptr<services::BarFetchWorker> fetch_;
    std::unique_ptr<ui::ChartFollower> follower_;
    std::mutex loadedMutex_;
    std::string loadedCandles_;            // the code whose packet the candle chart loaded
    std::atomic<int> depthMode_{0};        // 0 one level, 1 five levels
    std::uint64_t depthTag_ = 0;           // of the depth link started last
    std::map<std::string, std::string> dayOpens_;  // today's open by contract code
    std::string trendReload_;  // the window and day the trend last reloaded for

    bool shutDown_ = false;
};
