#include "sim/Exchange.h"
#include "tests/integration/ExchangeHarness.h"

#include "BarHistoryKChartDataProxy.h"
#include "TimeSvcTimeServiceProxy.h"
#include "client/services/soap/SoapNamespaces.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <numeric>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// One answer of the bar history service for a day, called through the generated proxy as the
// client does: UTF-8 strings, endpoint with the WSDL path, empty SOAPAction.
template <typename Request, typename Response>
std::string fetchBars(std::uint16_t port, int date,
                      int (BarHistory::KChartDataProxy::*method)(const char*, const char*, Request*,
                                                                 Response*)) {
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(port) + "/server.wsdl";
    BarHistory::KChartDataProxy proxy;
    services::SoapNamespaces namespaces(endpoint);
    soap_set_namespaces(proxy.soap, namespaces.table());
    soap_set_mode(proxy.soap, SOAP_C_UTFSTRING);
    Request request;
    request.sdate = date;
    request.edate = date;
    std::string type = "CL@原油@NYMEX";
    request.type = &type;
    Response response;
    const int rc = (proxy.*method)(endpoint.c_str(), "", &request, &response);
    if (rc != SOAP_OK) proxy.soap_print_fault(stderr);
    EXPECT_EQ(rc, SOAP_OK);
    std::string result = response.result ? *response.result : std::string();
    proxy.destroy();
    return result;
}

// Calls every period of the bar history service and the time service through the generated
// proxies, as the client does: UTF-8 strings, endpoint with the WSDL path, empty SOAPAction.
class SoapServices : public ::testing::Test {
  protected:
    void SetUp() override {
        options.database = (folder / "exchange.sqlite").string();
        exchange = testing_support::startExchange(options);
    }
    std::string barsEndpoint() const {
        return "http://127.0.0.1:" + std::to_string(options.barHistoryPort()) + "/server.wsdl";
    }

    template <typename Request, typename Response>
    std::string call(int (BarHistory::KChartDataProxy::*method)(const char*, const char*, Request*,
                                                                Response*)) {
        return fetchBars(options.barHistoryPort(), 20160705, method);
    }

    testing_support::TempFolder folder;
    sim::ExchangeOptions options;
    std::unique_ptr<sim::Exchange> exchange;
};

using namespace BarHistory;

TEST_F(SoapServices, FaultsOnDemand) {
    ASSERT_TRUE(exchange->soapFaults().command("fail", 1));
    {
        KChartDataProxy proxy;
        services::SoapNamespaces namespaces(barsEndpoint());
        soap_set_namespaces(proxy.soap, namespaces.table());
        _ns1__oneday request;
        std::string type = "CL@x@y";
        request.type = &type;
        _ns1__onedayResponse response;
        EXPECT_NE(proxy.oneday(barsEndpoint().c_str(), "", &request, &response), SOAP_OK);
        proxy.destroy();
    }
    EXPECT_FALSE(call(&KChartDataProxy::oneday).empty());  // one answer only
    ASSERT_TRUE(exchange->soapFaults().command("empty", 0));
    EXPECT_TRUE(call(&KChartDataProxy::oneday).empty());
    EXPECT_TRUE(call(&KChartDataProxy::fivemin).empty());  // until cleared
    ASSERT_TRUE(exchange->soapFaults().command("garbage", 1));
    EXPECT_EQ(call(&KChartDataProxy::oneday).find("garbage"), 1u);
    ASSERT_TRUE(exchange->soapFaults().command("stall", 600));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(call(&KChartDataProxy::oneday).empty());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
}

// An idle client (connected, sending nothing) neither blocks other callers nor the end: both
// finish well before the idle client's 5 s time-out would free them (the bound leaves room for a
// loaded machine).
TEST_F(SoapServices, AnIdleClientBlocksNobody) {
    testing_support::TestLink idle;
    ASSERT_TRUE(idle.connect(options.barHistoryPort()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(call(&KChartDataProxy::oneday).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    const auto stopping = std::chrono::steady_clock::now();
    exchange.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(4));
}

TEST_F(SoapServices, EveryPeriodAnswersBarLinesInTheResultGrammar) {
    const std::regex minuteLine(R"(\d{8}  \d{2}:\d{2}:\d{2}( [\d.]+){4} \d+)");
    const struct {
        int period;
        std::string bars;
    } results[] = {
        {1, call<_ns1__onemin, _ns1__oneminResponse>(&KChartDataProxy::onemin)},
        {3, call<_ns1__threemin, _ns1__threeminResponse>(&KChartDataProxy::threemin)},
        {5, call<_ns1__fivemin, _ns1__fiveminResponse>(&KChartDataProxy::fivemin)},
        {15, call<_ns1__fifteenmin, _ns1__fifteenminResponse>(&KChartDataProxy::fifteenmin)},
        {30, call<_ns1__thirtymin, _ns1__thirtyminResponse>(&KChartDataProxy::thirtymin)},
        {60, call<_ns1__sixtymin, _ns1__sixtyminResponse>(&KChartDataProxy::sixtymin)},
    };
    for (const auto& r : results) {
        ASSERT_FALSE(r.bars.empty()) << r.period;
        EXPECT_EQ(r.bars.back(), '\n');
        const std::string first = r.bars.substr(0, r.bars.find('\n'));
        EXPECT_TRUE(std::regex_match(first, minuteLine)) << first;
        EXPECT_EQ(std::count(r.bars.begin(), r.bars.end(), '\n'), 18 * 60 / r.period) << r.period;
    }
    const std::string daily = call<_ns1__oneday, _ns1__onedayResponse>(&KChartDataProxy::oneday);
    EXPECT_TRUE(std::regex_match(daily.substr(0, daily.find('\n')),
                                 std::regex(R"(20160705( [\d.]+){4} \d+)")))
        << daily;
}

TEST_F(SoapServices, TimeServiceAnswersTheLocalDateAndTime) {
    TimeSvc::TimeServiceProxy proxy;
    const std::string endpoint =
        "http://127.0.0.1:" + std::to_string(options.timePort()) + "/time.wsdl";
    services::SoapNamespaces namespaces(endpoint);
    soap_set_namespaces(proxy.soap, namespaces.table());
    TimeSvc::_ns1__current request;
    TimeSvc::_ns1__currentResponse response;
    ASSERT_EQ(proxy.current(endpoint.c_str(), "", &request, &response), SOAP_OK);
    ASSERT_TRUE(response.result);
    EXPECT_TRUE(
        std::regex_match(*response.result, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << *response.result;
    proxy.destroy();
}

// The volume and high of a daily answer's one bar, and the lines of a minute answer.
struct DailyBar {
    long long volume = -1;
    double high = 0;
};
DailyBar dailyBarOf(const std::string& answer) {
    std::istringstream fields(answer);
    std::string date;
    double open = 0, close = 0, low = 0;
    DailyBar bar;
    fields >> date >> open >> close >> bar.high >> low >> bar.volume;
    return bar;
}

// The exchange restarted on its database serves every minute that ended before as it served it,
// and the day's figures go on from where they were, not from a day simulated again. The market's
// clock is the test's: 10:00 trades live, then 10:01 begins and 10:00 is served as ended.
TEST(SoapServicesRestart, TheServedPastAndTheDaysFiguresOutliveARestart) {
    using BarHistory::KChartDataProxy;
    constexpr int kDate = 20261210;  // a Thursday
    testing_support::TempFolder folder;
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 10;
    local.tm_hour = 10;
    local.tm_sec = 20;
    local.tm_isdst = -1;
    const auto clock = std::make_shared<std::atomic<std::time_t>>(std::mktime(&local));
    sim::ExchangeOptions options;
    options.database = (folder / "exchange.sqlite").string();
    options.quoteRate = 2000;
    options.marketClock = [clock] { return clock->load(); };
    auto exchange = testing_support::startExchange(options);
    const auto daily = [&] {
        return dailyBarOf(fetchBars(options.barHistoryPort(), kDate, &KChartDataProxy::oneday));
    };
    const auto minutes = [&] {
        return fetchBars(options.barHistoryPort(), kDate, &KChartDataProxy::onemin);
    };
    const DailyBar opened = daily();
    DailyBar traded = opened;
    for (int i = 0; i < 200 && traded.volume <= opened.volume; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        traded = daily();
    }
    ASSERT_GT(traded.volume, opened.volume);  // 10:00 traded live
    *clock += 60;
    const std::string served = minutes();
    const std::string ended = served.substr(0, served.find(std::to_string(kDate) + "  10:01"));
    ASSERT_NE(ended.find(std::to_string(kDate) + "  10:00"), std::string::npos);

    exchange.reset();
    options.quoteRate = 0;  // the figures as they were kept, no trading on top of them
    exchange = std::make_unique<sim::Exchange>(options);  // the same ports and database
    EXPECT_EQ(minutes(), ended);
    const DailyBar again = daily();
    std::istringstream lines(ended);
    long long sum = 0;
    for (std::string line; std::getline(lines, line);)
        sum += std::stoll(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(again.volume, sum);
    EXPECT_GE(again.volume, traded.volume);
    EXPECT_GE(again.high, traded.high);
}

}  // namespace
