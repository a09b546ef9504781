/*
 * Fetches price bars for a chart request and turns them into chart packets. fetchBars picks the
 * daily or intraday service call and parser; BarFetchWorker runs it on one background thread,
 * holding a single pending job under a mutex that start() fills and run() drains, with prepare and
 * deliver called on that thread.
 */
#include "client/services/BarFetch.h"

#include "client/services/BarHistoryParser.h"
#include "platform/ThreadName.h"

#include <cstdlib>

namespace services {
namespace {

int dateNumber(const std::string& date) {
    // A text that does not start with digits gives 0.
    return std::atoi(date.c_str());
}

}  // namespace

FetchResult fetchBars(BarHistorySource& source, FetchJob job) {
    FetchResult result;
    const market::HistoryRequest& request = job.request;
    const std::string type = job.contract.selector();
    // Only the daily candle request ends at `today`; trend views ask with period 1 and every other
    // candle period with its own, ending at the request's end date.
    if (job.view == kCandleView && job.period == 0) {
        const std::string text =
            source.bars(0, dateNumber(request.startDate), dateNumber(job.today), type);
        result.bars = parseDaily(text, request.startDate, job.today);
    } else {
        const int period = job.view == kTrendView ? 1 : job.period;
        const std::string text =
            source.bars(period, dateNumber(request.startDate), dateNumber(request.endDate), type);
        result.bars = parseIntraday(text, request);
    }
    result.state = result.bars.empty() ? kFetchNoBars : kFetchBars;
    result.job = std::move(job);
    return result;
}

StockTradePacket* candlePacketOf(const FetchResult& result) {
    const FetchContract& c = result.job.contract;
    return makePacket(c.code, c.name, std::to_string(result.job.period), result.bars);
}

TrendTradePacket* trendPacketOf(const FetchResult& result) {
    const FetchContract& c = result.job.contract;
    TrendTradePacket header;
    header.code = c.code;
    header.name = c.name;
    header.period = std::to_string(market::kTrendPeriod);
    header.date = result.job.request.startDate;
    header.prevClose = c.prevClose;
    header.high = c.high;
    header.low = c.low;
    header.open = c.open;
    std::vector<TrendTradeNode> minutes;
    minutes.reserve(result.bars.size());
    for (const StockTradeNode& bar : result.bars) {
        TrendTradeNode node;
        node.price = bar.close;
        node.volume = bar.volume;
        node.time = bar.label;
        minutes.push_back(std::move(node));
    }
    return makeTrendPacket(header, minutes);
}

BarFetchWorker::BarFetchWorker(BarHistorySource& source, Prepare prepare, Deliver deliver)
    : source_(source), prepare_(std::move(prepare)), deliver_(std::move(deliver)) {}

BarFetchWorker::~BarFetchWorker() {
    wait();
}

void BarFetchWorker::start(FetchJob job) {
    {
        const std::lock_guard lock(mutex_);
        if (ending_) return;
        // A job not yet taken by the thread is replaced, so only the latest of quick successive
        // starts runs.
        next_ = std::move(job);
        // The thread starts on the first job only and then lives until wait().
        if (!thread_.joinable())
            thread_ = std::thread([this] {
                platform::nameThisThread("bar-fetch");
                run();
            });
    }
    wake_.notify_one();
}

void BarFetchWorker::run() {
    for (;;) {
        FetchJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || next_.has_value(); });
            // Ending is checked before the job, so a pending job is dropped at shutdown.
            if (ending_) return;
            job = std::move(*next_);
            next_.reset();
        }
        if (prepare_) prepare_(job);
        // The lock is released by now, so deliver may call start() without deadlock.
        deliver_(fetchBars(source_, std::move(job)));
    }
}

void BarFetchWorker::wait() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

}  // namespace services
