/*
 * Switches the window between the board, candle and trend views and runs their history fetches
 * through the host. switchTo builds a FetchJob, and prepareJob fills its request window from the
 * market clock. fetchDone hands the result to the charts, records its window in lastWindow_ and
 * replays a switch kept while the fetch ran. lastCode_, lastPeriod_ and lastView_ decide whether a
 * job is fresh or reuses the previous window.
 */
#include "client/ui/core/ChartViews.h"

#include "common/Precision.h"
#include "common/TextCodec.h"

#include <utility>

namespace ui {
namespace {

bool hasHistory(std::string_view product) {
    for (const std::string_view prefix : {"CL", "GC", "SI", "ASM", "FEC"})
        if (product.substr(0, prefix.size()) == prefix) return true;
    return false;
}

}  // namespace

// Candle periods 1, 3, 5, 15, 30 and 60 map to buttons 6 to 11; any other period, such as daily
// (0), maps to 5.
int ChartViews::buttonOf(int view, int period) {
    if (view == kBoardView) return 0;
    if (view == kTrendView) return 4;
    switch (period) {
        case 1:
            return 6;
        case 3:
            return 7;
        case 5:
            return 8;
        case 15:
            return 9;
        case 30:
            return 10;
        case 60:
            return 11;
        default:
            return 5;
    }
}

// Days of older bars that a widening adds: 45 for daily, 2, 3 and 5 for 15, 30 and 60, and 1
// otherwise.
int ChartViews::olderBarsDays(int period) {
    switch (period) {
        case 0:
            return 45;
        case 15:
            return 2;
        case 30:
            return 3;
        case 60:
            return 5;
        default:
            return 1;
    }
}

void ChartViews::switchTo(const ViewRequest& request, const std::string& today) {
    const std::optional<services::FetchContract> contract = host_.selectedContract();
    if (!contract) return;
    const int v = request.view;
    // A contract change is announced when a chart opens for a code other than the one charted, or
    // when leaving the board for a chart.
    const bool changed = (contract->code != chartedCode_ && v != kBoardView) ||
                         (view_ == kBoardView && v != kBoardView);
    if (v == kBoardView) {
        host_.showView(kBoardView);
        host_.stopDepth();
        host_.checkToolbarButton(0);
        view_ = kBoardView;
        kept_.reset();  // the trader left the charts: a switch kept during a fetch is void
        // A fetch still running keeps its status text.
        if (!fetching()) host_.setStatus({});
        return;
    }
    if (fetching()) {
        // Only the latest waiting request is kept; an earlier one is overwritten.
        kept_ = request;  // run when the fetch ends, with the selection of that moment
        return;
    }
    const int p = request.period;
    fetchState_ = services::kFetchRunning;
    failed_ = false;
    host_.showHistoryFailed(false);
    view_ = v;
    services::FetchJob job;
    job.view = v;
    job.period = p;
    job.contract = *contract;
    job.today = today;
    // Fresh when forced or when code, period or view differ from the last job; prepareJob builds a
    // new window for a fresh job.
    job.fresh = request.forced || contract->code != lastCode_ || p != lastPeriod_ || v != lastView_;
    lastCode_ = contract->code;
    lastPeriod_ = p;
    lastView_ = v;
    const int precision = common::precisionOf(contract->product);
    const market::ProductSession& session = market::MarketClock::sessionOf(contract->product);
    if (v == kCandleView) {
        host_.showView(kCandleView);
        host_.checkToolbarButton(buttonOf(kCandleView, p));
    } else {
        host_.checkToolbarButton(4);
        TrendTradePacket header;
        header.code = contract->code;
        header.name = contract->name;
        // The previous job's window start, since this job's trend window is only built in
        // prepareJob.
        header.date = lastWindow_.startDate;
        header.prevClose = contract->prevClose;
        header.high = contract->high;
        header.low = contract->low;
        header.open = contract->open;
        host_.clearTrend(header, std::string(session.start), std::string(session.secondEnd),
                         precision);
        host_.showView(kTrendView);
    }
    host_.setStatus(common::gbk(kFetchingText));
    host_.updateTitle(p);
    if (changed) {
        host_.contractChanged(contract->code);
        chartedCode_ = contract->code;
    }
    // A product without a history service opens its chart empty.
    if (!hasHistory(contract->product)) {
        // No fetch runs, so the state returns to idle and a candle chart gets an empty packet.
        fetchState_ = services::kFetchIdle;
        host_.setStatus({});
        if (v == kCandleView)
            host_.handCandles(makePacket(contract->code, contract->name, std::to_string(p), {}),
                              precision);
        return;
    }
    if (!request.startDate.empty() || !request.endDate.empty()) {
        job.request = market::MarketClock::fillFromDates(
            request.startDate.empty() ? today : request.startDate,
            request.endDate.empty() ? today : request.endDate, contract->product, p);
    } else if (!job.fresh) {
        // Neither dates nor freshness: the previous window is fetched again.
        job.request = lastWindow_;  // the same window again (a re-show of the same chart)
    }
    if (request.widening) {
        job.widening = true;
        job.fresh = false;
        // A widening always starts from the window shown, which prepareJob then extends back by
        // olderDays market days.
        job.request = lastWindow_;
        job.olderDays = olderBarsDays(p);
    }
    job.request.product = contract->product;
    host_.startFetch(std::move(job));
}

void ChartViews::prepareJob(services::FetchJob& job, market::MarketClock& clock) {
    const std::string& product = job.contract.product;
    if (job.view == kTrendView) {
        // The trend always fetches a new window for today, whatever switchTo set.
        job.request = clock.fillHistoryRequest(market::kTrendPeriod, product, job.today, "");
    } else if (job.widening) {
        const std::string start = clock.marketDaysBack(job.request.startDate, job.olderDays, "");
        job.request =
            market::MarketClock::fillFromDates(start.empty() ? job.request.startDate : start,
                                               job.request.endDate, product, job.period);
    } else if (job.fresh) {
        job.request = clock.fillHistoryRequest(job.period, product, job.today, "");
    }
}

void ChartViews::fetchDone(services::FetchResult&& result, const std::string& today) {
    const services::FetchJob& job = result.job;
    const int precision = common::precisionOf(job.contract.product);
    const bool keepShown = job.widening && result.state != services::kFetchBars;
    // A failed widening keeps the bars already shown and the window they came from.
    if (!keepShown) lastWindow_ = job.request;
    if (job.view == kCandleView && !keepShown) {
        host_.handCandles(services::candlePacketOf(result), precision);
    } else if (job.view == kTrendView) {
        host_.handTrend(services::trendPacketOf(result), job.request.startTime,
                        job.request.secondEndTime, precision);
    }
    host_.setStatus(result.state == services::kFetchBars ? std::string()
                                                         : common::gbk(kFetchFailedText));
    fetchState_ = services::kFetchIdle;
    // A candle chart without its history says so and folds no live price into a series of its
    // own making; the next switch or a refresh fetches it afresh. (The day's trend starts empty
    // before the first minute of trading, and live minutes fill it.)
    failed_ = job.view == kCandleView && result.state != services::kFetchBars && !job.widening;
    if (failed_) {
        // Clearing lastCode_ makes the next switch fresh, even to the same contract and period.
        lastCode_.clear();
        host_.showHistoryFailed(true);
    }
    if (kept_) {
        // kept_ is emptied before the replay so that the replay starts with nothing kept.
        const ViewRequest next = *std::exchange(kept_, std::nullopt);
        switchTo(next, today);
    }
}

void ChartViews::periodReported(int period) {
    if (view_ != kCandleView) return;
    period_ = period;
    host_.updateTitle(period);
}

void ChartViews::refresh(const std::string& today) {
    if (view_ == kBoardView) return;
    ViewRequest request;
    request.view = view_;
    // A negative lastPeriod_ falls back to period_, the period the chart last reported.
    request.period = lastPeriod_ >= 0 ? lastPeriod_ : period_;  // the period last asked for
    request.forced = true;
    switchTo(request, today);
}

void ChartViews::loadOlderBars(const std::string& today) {
    // Widening needs the candle view and no fetch running; otherwise the call is ignored.
    if (fetching() || view_ != kCandleView) return;
    ViewRequest request;
    request.view = kCandleView;
    request.period = period_;
    request.widening = true;
    switchTo(request, today);
}

}  // namespace ui
