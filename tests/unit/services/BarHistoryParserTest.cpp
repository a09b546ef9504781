/*
 * Checks how bar history text is parsed into StockTradeNode lists and how fetchBars uses a
 * BarHistorySource to build candle or trend packets. Intraday lines carry date, time, open, close,
 * high, low and volume; they are kept only inside a BarPass window and in time order. Daily lines
 * carry a date and the same five values. TableSource answers by period and records each request,
 * so the tests can check both what was asked and what was built. The last test checks which
 * periods make GetKChartDataInterfaceXX open a connection at all.
 */
#include "client/services/BarFetch.h"
#include "client/services/BarHistoryParser.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

namespace {

using services::BarPass;

// Collects only the labels, so a test can compare which bars were kept and in what order.
std::vector<std::string> labels(const std::vector<StockTradeNode>& bars) {
    std::vector<std::string> out;
    for (const auto& bar : bars) out.push_back(bar.label);
    return out;
}

TEST(BarHistoryParser, IntradayLinesOutsideTheGrammarOrTheWindowAreSkipped) {
    const std::string text =
        "20160705  09:00:00 46.10 46.20 46.30 46.00 120\n"  // kept
        "20160705  09:01:00 46.2a 46.20 46.30 46.00 120\n"  // a letter
        "20160705  09:02:00 46.10 46.20 46.30 46.00\n"      // four values
        "20160705  09:03:00 46.10 46.20 46.30 46.00 7\r\n"  // CR LF line end
        "20160705  09:03:30 46.10 46.25 46.30 46.00 8\n"    // same minute: kept
        "20160705  09:02:59 46.10 46.20 46.30 46.00 9\n"    // earlier than the last kept
        "20160705  05:00:00 46.10 46.20 46.30 46.00 9\n"    // before the window
        "xx20160705  09:05:00 46.10 46.00 46.30 46.00 3\n"  // cut at the date
        "2016070  09:06:00 46.10 46.20 46.30 46.00 9\n"     // no date of the window
        "20160705  9:07:00 46.10 46.20 46.30 46.00 9\n"     // malformed time
        "20160705  09:08:00 46.10 46.20 46.30 46.00 9";     // after the last newline
    std::vector<StockTradeNode> bars;
    // The window runs from the start date and time to the end date and time; an end time of
    // 24:00:00 lets every minute of the day through.
    services::parseIntradayPass(text, BarPass{"20160705", "06:00:00", "20160705", "24:00:00"},
                                bars);
    // A label is the date, one blank and the time, even though the input has two blanks; the line
    // with junk before the date is kept, as the parser starts at the date.
    EXPECT_EQ(labels(bars), (std::vector<std::string>{"20160705 09:00:00", "20160705 09:03:00",
                                                      "20160705 09:03:30", "20160705 09:05:00"}));
    ASSERT_EQ(bars.size(), 4u);
    // open, close, high, low, volume in that order on the wire; numbered from 0; direction.
    EXPECT_EQ(bars[0].open, "46.10");
    EXPECT_EQ(bars[0].close, "46.20");
    EXPECT_EQ(bars[0].high, "46.30");
    EXPECT_EQ(bars[0].low, "46.00");
    EXPECT_EQ(bars[0].volume, "120");
    EXPECT_EQ(bars[0].direction, 1);
    // The first bar closes above its open and gets 1; the fourth, from the cut line, opens at
    // 46.10 and closes at 46.00 and gets 2.
    EXPECT_EQ(bars[3].direction, 2);
    // Ids follow the kept bars, so the skipped lines leave no gaps.
    for (std::size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(bars[i].id, i);
}

TEST(BarHistoryParser, TrendOverTwoDatesTakesEachDatesSessionInOrder) {
    market::HistoryRequest request;
    request.period = market::kTrendPeriod;
    request.startDate = "20160705";
    request.startTime = "06:00:00";
    request.endTime = "24:00:00";
    // The first date uses startTime to endTime and the second uses secondStartTime to
    // secondEndTime.
    request.endDate = "20160706";
    request.secondStartTime = "00:00:00";
    request.secondEndTime = "05:00:00";
    const std::string text =
        "20160705  05:59:00 1 1 1 1 1\n"
        "20160705  06:00:00 1 1 1 1 1\n"
        "20160705  23:59:00 1 1 1 1 1\n"
        "20160706  00:00:00 1 1 1 1 1\n"
        "20160706  05:00:00 1 1 1 1 1\n"
        "20160706  05:01:00 1 1 1 1 1\n"
        "20160706  06:00:00 1 1 1 1 1\n";
    // Both bounds are inclusive: 06:00:00 and 05:00:00 are kept, while 05:59:00 on the first date
    // and 05:01:00 and 06:00:00 on the second fall outside their sessions.
    EXPECT_EQ(labels(services::parseIntraday(text, request)),
              (std::vector<std::string>{"20160705 06:00:00", "20160705 23:59:00",
                                        "20160706 00:00:00", "20160706 05:00:00"}));
}

TEST(BarHistoryParser, DailyBarsInTheWindowWithTodayKept) {
    const std::string text =
        "20160701 45.0 46.0 46.5 44.9 5000\n"
        "20160704 46.0 45.0 46.5 44.9 6000\n"
        "junk\n"
        "20160705 45.0 45.5 46.5 44.9 7000\n";
    // The first line is before the start date and the junk line does not parse; the end date
    // itself is kept.
    const auto bars = services::parseDaily(text, "20160704", "20160705");
    EXPECT_EQ(labels(bars), (std::vector<std::string>{"20160704", "20160705"}));
    EXPECT_EQ(bars[1].volume, "7000");
}

TEST(BarHistoryParser, DateWindowsAreValidatedAndBounded) {
    // Both ends count and the range crosses a year: 30 and 31 December, then 1 and 2 January, 4
    // dates.
    EXPECT_EQ(services::datesBetween("20161230", "20170102").size(), 4u);
    EXPECT_TRUE(services::datesBetween("2016123", "20170102").empty());
    EXPECT_TRUE(services::datesBetween("20170102", "20161230").empty());
    EXPECT_TRUE(services::datesBetween("00000000", "20170102").empty());
    // A start date that is a real date is still refused when it lies this far back.
    EXPECT_TRUE(services::datesBetween("19000101", "20170102").empty());
}

// A source that answers from a table and records the calls.
class TableSource : public services::BarHistorySource {
  public:
    std::map<int, std::string> answers;
    std::vector<std::string> calls;
    // Each call is kept as "period sdate edate type", so a test can check the exact request.
    std::string bars(int period, int sdate, int edate, const std::string& type) override {
        calls.push_back(std::to_string(period) + " " + std::to_string(sdate) + " " +
                        std::to_string(edate) + " " + type);
        // operator[] yields an empty string for a period with no answer.
        return answers[period];
    }
};

TEST(BarFetch, StateComesFromTheBarsReadNotFromTheText) {
    TableSource source;
    // Text that holds no bar lines must lead to kFetchNoBars, whatever it says.
    source.answers[5] = "<html>error</html>\n";
    services::FetchJob job;
    job.view = services::kCandleView;
    job.period = 5;
    job.contract = {"CL1612", "name", "45", "46", "44", "CL", "原油", "NYMEX"};
    job.request = market::MarketClock::fillFromDates("20160704", "20160705", "CL", 5);
    const services::FetchResult failed = services::fetchBars(source, job);
    EXPECT_EQ(failed.state, services::kFetchNoBars);
    // The type is the contract's sixth, seventh and eighth fields joined with '@'.
    EXPECT_EQ(source.calls.back(), "5 20160704 20160705 CL@原油@NYMEX");
    source.answers[5] = "20160705  09:00:00 1 2 3 1 5\n";
    const services::FetchResult result = services::fetchBars(source, job);
    EXPECT_EQ(result.state, services::kFetchBars);
    StockTradePacket* packet = services::candlePacketOf(result);
    // The packet takes its code from the contract's first field and its period as text; it must be
    // released with freePacket.
    EXPECT_EQ(packet->code, "CL1612");
    EXPECT_EQ(packet->period, "5");
    EXPECT_EQ(packet->count, 1);
    freePacket(packet);
}

TEST(BarFetch, TrendAsksForOneMinuteBarsAndBuildsTheDayFromTheCloses) {
    TableSource source;
    source.answers[1] = "20160705  06:00:00 1 2 3 1 5\n20160705  06:01:00 2 4 4 2 6\n";
    services::FetchJob job;
    job.view = services::kTrendView;
    job.contract = {"CL1612", "name", "45", "46", "44", "CL", "a", "b"};
    job.request.period = market::kTrendPeriod;
    job.request.startDate = job.request.endDate = "20160705";
    job.request.startTime = "06:00:00";
    job.request.endTime = "24:00:00";
    const auto result = services::fetchBars(source, job);
    // A trend view asks the source for period 1, not for kTrendPeriod.
    EXPECT_EQ(source.calls.back().substr(0, 2), "1 ");
    TrendTradePacket* packet = services::trendPacketOf(result);
    EXPECT_EQ(packet->date, "20160705");
    // prevClose comes from the contract's third field.
    EXPECT_EQ(packet->prevClose, "45");
    ASSERT_EQ(packet->count, 2);
    // Each trend point takes the bar's close: 2 from the first line, 4 from the second.
    EXPECT_EQ(packet->first->price, "2");
    EXPECT_EQ(packet->last->price, "4");
    EXPECT_EQ(packet->last->id, 1);
    // The trend packet has its own release function.
    freeTrendPacket(packet);
}

TEST(GetKChartDataInterfaceXX, TenMinuteAndUnknownPeriodsMakeNoCall) {
    // A listener on the service's port of a loopback address of its own counts connections.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(services::GetKChartDataInterfaceXX::kPort);
    ::inet_pton(AF_INET, "127.0.0.71", &address.sin_addr);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    services::GetKChartDataInterfaceXX client("127.0.0.71", std::chrono::seconds(2));
    // Periods 10 and 120 return an empty string without making any request.
    EXPECT_EQ(client.bars(10, 20160705, 20160705, "CL@a@b"), "");
    EXPECT_EQ(client.bars(120, 20160705, 20160705, "CL@a@b"), "");
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0);  // nobody connected
    // The endpoint is built from the host given and kPort.
    EXPECT_EQ(client.endpoint(), "http://127.0.0.71:10689/server.wsdl");
    // A daily call does connect (and fails on the silent listener after its time-out).
    EXPECT_EQ(client.bars(0, 20160705, 20160705, "CL@a@b"), "");
    // The connection from the daily call is now queued, so the non-blocking accept succeeds.
    const int accepted = ::accept(listener, nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    if (accepted >= 0) ::close(accepted);
    ::close(listener);
}

}  // namespace
