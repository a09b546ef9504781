#pragma once

#include "client/market/MarketClock.h"
#include "client/services/BarFetch.h"

#include <atomic>
#include <optional>
#include <string>

namespace ui {

enum ChartView : int { kBoardView = 0, kCandleView = 1, kTrendView = 2 };

// A view switch: the view, the candle period and optionally the window's dates; `forced` asks
// for a fresh request window (period buttons, Enter).
struct ViewRequest {
    int view = kBoardView;
    int period = 0;
    std::string startDate;
    std::string endDate;
    bool forced = false;
    bool widening = false;  // the window moved back to show older bars
};

// What the view switch needs of the window. Calls come on the window thread.
class ChartViewHost {
  public:
    virtual ~ChartViewHost() = default;
    // The selected contract of the selected tab, or none.
    virtual std::optional<services::FetchContract> selectedContract() = 0;
    // Shows the board (0), the candle pane (1) or the trend pane (2) and hides the others.
    virtual void showView(int view) = 0;
    virtual void checkToolbarButton(int button) = 0;
    virtual void setStatus(const std::string& text) = 0;  // status pane 0, GBK
    virtual void stopDepth() = 0;                         // 1029 to the window itself
    // The trend pane clears for the contract: hours, precision, then an empty packet.
    virtual void clearTrend(const TrendTradePacket& header, const std::string& open,
                            const std::string& close, int precision) = 0;
    virtual void contractChanged(const std::string& code) = 0;  // refill the depth panels
    virtual void updateTitle(int period) = 0;
    // Whether the chart says that its history could not be loaded.
    virtual void showHistoryFailed(bool failed) = 0;
    virtual void startFetch(services::FetchJob job) = 0;
    // Hand-offs of a finished fetch.
    virtual void handCandles(StockTradePacket* packet, int precision) = 0;
    virtual void handTrend(TrendTradePacket* packet, const std::string& open,
                           const std::string& close, int precision) = 0;
};

inline constexpr const char* kFetchingText = "正在请求WebService,稍后再试！";  // UTF-8
inline constexpr const char* kFetchFailedText = "WebService失败！";

// The chart views of the main window: which view shows, the candle period, the one history
// fetch at a time and its request window. A switch asked for while a fetch runs shows the board
// at once, or is kept and run when the fetch ends (the last one asked wins).
class ChartViews {
  public:
    explicit ChartViews(ChartViewHost& host) : host_(host) {}

    void switchTo(const ViewRequest& request, const std::string& today);
    // The fetch ended (window thread): hand the bars over, report, run a kept switch.
    void fetchDone(services::FetchResult&& result, const std::string& today);
    // 1032: the candle chart loaded a packet of this period.
    void periodReported(int period);
    // 11109: older bars of the shown candles, while no fetch runs.
    void loadOlderBars(const std::string& today);
    // The toolbar's 数据刷新: the shown chart loads again.
    void refresh(const std::string& today);
    // The last history fetch of the shown chart failed: it holds no bars of its own until a
    // refresh or another switch loads them.
    bool historyFailed() const { return failed_; }

    int view() const { return view_; }
    int period() const { return period_; }
    // The period the candles open in, remembered from the trader's last session.
    void restorePeriod(int period) { period_ = period; }
    int fetchState() const { return fetchState_; }
    bool fetching() const { return fetchState_ != services::kFetchIdle; }
    // The window of the last fetch (the trend's day roll and older bars read it).
    const market::HistoryRequest& lastWindow() const { return lastWindow_; }
    const std::string& chartedCode() const { return chartedCode_; }

    // The toolbar button checked for a view and period.
    static int buttonOf(int view, int period);
    // How many market days older bars reach back for a candle period.
    static int olderBarsDays(int period);
    // Completes a job on the fetch worker's thread: the request window from the market clock.
    static void prepareJob(services::FetchJob& job, market::MarketClock& clock);

  private:
    ChartViewHost& host_;
    int view_ = kBoardView;
    bool failed_ = false;
    int period_ = 0;
    std::atomic<int> fetchState_{services::kFetchIdle};
    std::string chartedCode_;  // the contract the charts show
    std::string lastCode_;     // of the last fetch
    int lastPeriod_ = -1;
    int lastView_ = -1;
    market::HistoryRequest lastWindow_;
    std::optional<ViewRequest> kept_;
};

}  // namespace ui
