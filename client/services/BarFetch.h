#pragma once

#include "client/market/MarketClock.h"
#include "client/services/GetKChartDataInterfaceXX.h"
#include "plugins/candles/core/ChartRecords.h"
#include "plugins/trend/core/TrendRecords.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace services {

// The contract a fetch is for, copied when the fetch starts: the selection may move meanwhile.
struct FetchContract {
    std::string code;
    std::string name;
    std::string prevClose;
    std::string high;
    std::string low;
    std::string product;  // the product code of its contract list
    std::string secondCode;
    std::string thirdCode;
    std::string open;  // the day's opening price, when the market link sent one

    // The service's contract selector "product@second@third".
    std::string selector() const { return product + "@" + secondCode + "@" + thirdCode; }
};

inline constexpr int kCandleView = 1;
inline constexpr int kTrendView = 2;

enum FetchState : int { kFetchIdle = 0, kFetchRunning = 1, kFetchNoBars = 2, kFetchBars = 3 };

struct FetchJob {
    int view = kCandleView;
    int period = 0;  // candle period, 0 daily; the trend asks with the trend period
    FetchContract contract;
    market::HistoryRequest request;
    std::string today;      // yyyymmdd: the end of a daily request
    bool fresh = false;     // the window is computed afresh for `today` by the market clock
    bool widening = false;  // more older bars of what is shown: `request` moves back
    int olderDays = 0;      // market days the widening moves the start back
};

struct FetchResult {
    FetchJob job;
    FetchState state = kFetchNoBars;
    std::vector<StockTradeNode> bars;
};

// One fetch: the call of the request's period and the parse of its text. The state says whether
// any bar could be read (a reply of nothing but unreadable lines is a failure).
FetchResult fetchBars(BarHistorySource& source, FetchJob job);

// The packets handed to the charts: the candles (code and name of the fetched contract) and the
// day's minutes for the trend (each bar's close as its price).
StockTradePacket* candlePacketOf(const FetchResult& result);
TrendTradePacket* trendPacketOf(const FetchResult& result);

// Runs fetches one at a time on a thread of its own: `prepare` completes the job there (the
// market calendar may take seconds), then the fetch, then `deliver` with the result. start()
// never waits: a job started while the last one is being delivered (its receiver may start the
// next fetch right there) runs next. wait() ends the thread after the running fetch, which the
// call's time-outs bound.
class BarFetchWorker {
  public:
    using Prepare = std::function<void(FetchJob&)>;
    using Deliver = std::function<void(FetchResult&&)>;

    BarFetchWorker(BarHistorySource& source, Prepare prepare, Deliver deliver);
    ~BarFetchWorker();
    BarFetchWorker(const BarFetchWorker&) = delete;
    BarFetchWorker& operator=(const BarFetchWorker&) = delete;

    void start(FetchJob job);
    void wait();

  private:
    void run();

    BarHistorySource& source_;
    Prepare prepare_;
    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<FetchJob> next_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace services
