#pragma once

#include "client/market/MarketClock.h"
#include "client/services/BarFetch.h"
#include "client/ui/ChartMenu.h"
#include "client/ui/core/BoardGroups.h"
#include "client/ui/core/ChartFollower.h"
#include "client/ui/core/ChartViews.h"
#include "client/ui/core/ClientSession.h"
#include "client/ui/core/MonthBasis.h"
#include "platform/Profile.h"
#include "platform/gui/MsgWindow.h"

#include <QRect>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class CKLineDlg;
class CQuoteBoardDlg;
class CStatusBar;
class CTabCtrlEx;
class ChartPaneDlg;
class KTrendChartDlg;
class QWidget;

// The chart side of the main window: the candlestick and trend panes, the view switch with its
// history fetches (ui::ChartViews), the depth level modes, live ticks to the charts and the chart
// follower. The main window hands it the messages of the chart views and each quote block.
class ChartPanes : private ui::ChartViewHost {
  public:
    // What of the main window the charts use; all of it outlives this object.
    struct Frame {
        platform::MsgWindow& window;  // the main window: messages to itself, its channel
        QWidget* parent;              // the client area the panes lie in
        QWidget* toolbar;
        CStatusBar* status;
        CTabCtrlEx* tabs;
        std::function<CQuoteBoardDlg*(int)> page;
        const ui::BoardGroups& groups;
        ui::ClientSession& session;
        market::MarketClock& clock;
    };

    ChartPanes(Frame frame, const platform::Profile& config);
    ~ChartPanes() override;
    ChartPanes(const ChartPanes&) = delete;
    ChartPanes& operator=(const ChartPanes&) = delete;

    // A message of the chart views (keys, toolbar, board double-click, depth, live ticks, history,
    // follower); false for any other.
    bool onMessage(unsigned message, platform::WParam w, platform::LParam l);
    // The chart part of a quote block of the contract at (group, row) of the board.
    void feedCharts(const market::QuoteBlock& block, std::size_t group, std::size_t row);
    void setGeometry(const QRect& area);
    // The selected contract's candles (in the period shown last) or trend, as the toolbar shows.
    void showChart(int view);
    // The candle period the charts open in, and the one to remember.
    void restorePeriod(int period) { views_.restorePeriod(period); }
    // A contract the trader chose (the keyboard search): selected on the board and shown in the
    // view and period on the screen.
    void chooseContract(const std::string& code);
    // The candles' indicator: 0 MACD, 1 KDJ, 2 RSI in the lower pane, 3 BOLL over the prices.
    void setIndicator(int indicator);
    int indicator() const { return indicator_; }
    // Where the trader's own orders, fills and position of a contract come from (the desk), and
    // the call that redraws them on the charts when they change.
    void setOwnMarksSource(std::function<std::vector<ChartOrderMark>(const std::string&)> source) {
        ownMarksOf_ = std::move(source);
    }
    // Of the charted contract; `code` names the one contract that changed (empty: any).
    void refreshOwnMarks(const std::string& code = {});
    // The main window was minimised (the pane that shows is hidden) or restored (shown again).
    void setMinimised(bool minimised);
    // Shut-down: threads that send to the window are asked to end before the window stops
    // dispatching, and waited for once its channel is closed.
    void signalStop();
    void finish();

    // For tests and tools.
    CKLineDlg& candlePane() { return *candles_; }
    KTrendChartDlg& trendPane() { return *trend_; }
    const ui::ChartViews& views() const { return views_; }
    // The follower of the desk's position rows, once a row was chosen.
    const ui::ChartFollower* follower() const { return follower_.get(); }
    int depthMode() const { return depthMode_; }
    // The contract whose depth link runs ("" when none does).
    const std::string& depthLinkCode() const { return frame_.session.depthCode(); }

  private:
    std::string currentDay();
    bool onToolbar(unsigned message);
    void onLiveTick(const market::QuoteRecord& tick);
    bool historyShown(const std::string& code) const;
    void feedChart(const market::QuoteRecord& tick);
    void feedCandles(const market::QuoteRecord& tick);
    void putOnMonthBasis(services::FetchResult& result);
    const ui::MonthBasis& basisOf(const std::string& code) const;
    void foldWaitingTicks();
    void showTitleOf(const std::string& code, int period);
    void onDepthBook(std::uint64_t tag, const market::DepthBook& book);
    void setDepthLevelMode(bool fiveLevels, bool keepMode);
    void refillDepth(const std::string& code);
    void followContract(const std::string& code);
    void showContract(const std::string& code, int view, int period);
    void onPositionChosen(const std::string& rowText);
    const ui::BoardContract* selectedBoardContract(std::size_t* group = nullptr) const;
    const ui::BoardContract* contractOf(const std::string& code,
                                        std::size_t* group = nullptr) const;
    int precisionOfCode(const std::string& code) const;
    std::string productOf(const std::string& code) const;
    template <typename Each>
    void forEachPane(Each each);

    // ui::ChartViewHost
    std::optional<services::FetchContract> selectedContract() override;
    void showView(int view) override;
    void checkToolbarButton(int button) override;
    void setStatus(const std::string& text) override;
    void stopDepth() override;
    void clearTrend(const TrendTradePacket& header, const std::string& open,
                    const std::string& close, int precision) override;
    void contractChanged(const std::string& code) override;
    void updateTitle(int period) override;
    void showHistoryFailed(bool failed) override;
    void startFetch(services::FetchJob job) override;
    void handCandles(StockTradePacket* packet, int precision) override;
    void handTrend(TrendTradePacket* packet, const std::string& open, const std::string& close,
                   int precision) override;

    Frame frame_;
    CKLineDlg* candles_ = nullptr;  // owned by the parent widget
    KTrendChartDlg* trend_ = nullptr;
    QWidget* hiddenByMinimise_ = nullptr;
    ui::ChartViews views_{*this};
    std::function<std::vector<ChartOrderMark>(const std::string&)> ownMarksOf_;
    int indicator_ = 0;  // of the candles: 0 MACD, 1 KDJ, 2 RSI, 3 BOLL
    ChartMenu menu_{{[this](unsigned message) { frame_.window.send(message, 0, 0); },
                     [this] { return views_.period(); }, [this] { return views_.view(); },
                     [this] { return indicator_; }, [this](int i) { setIndicator(i); }}};
    std::unique_ptr<services::GetKChartDataInterfaceXX> barHistory_;
    std::unique_ptr<services::BarFetchWorker> fetch_;
    std::unique_ptr<ui::ChartFollower> follower_;
    QTimer followTimer_;          // runs while the follower has a code to show or waits for one
    std::string loadedCandles_;   // the code whose packet the candle chart loaded
    int depthMode_ = 0;           // 0 one level, 1 five levels
    std::uint64_t depthTag_ = 0;  // of the depth link started last
    std::map<std::string, std::string> dayOpens_;  // today's open by contract code
    std::string trendReload_;                      // the window and day the trend last reloaded for
    std::deque<market::QuoteRecord> waitingTicks_;  // of the charted contract, until it is loaded
    ui::MonthBasis basis_;   // whose bars the last history holds, and how they were moved
    std::string basisCode_;  // the contract of that history
};
