/*
 * Checks request sealing and MarketCalendarClient. sealRequest encrypts text with a key in whole
 * blocks and base64-encodes it, and openRequest reverses that or fails. The client posts the
 * sealed JSON as a "code" form field to a path on the base URL; Service stands in for the server,
 * opening the field with the shared key and recording the path and JSON it read. Reply parsing,
 * wrong keys and silent or absent servers all end in false or an empty list.
 */
#include "client/services/MarketCalendarClient.h"
#include "client/services/RequestCipher.h"

#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>

namespace {

using services::MarketCalendarClient;
using testing_support::LoopbackHttpServer;

constexpr const char* kKey = "VelmoraCal26";

// Plays the calendar service: opens "code" with the shared key and records what it read.
struct Service {
    std::string lastJson;
    std::string lastPath;
    std::string marketDayReply = R"({"returnCode":"200","status":"Y"})";
    std::string calendarReply =
        R"({"returnCode":200,"code":"[{\"date\":\"2016-07-01\"},{\"date\":\"2016-06-30\"}]"})";

    LoopbackHttpServer::Response answer(const LoopbackHttpServer::Request& request) {
        lastPath = request.target;
        const std::string prefix = "code=";
        // A body without the code= prefix gets 400, and one that does not open with the key gets
        // 403.
        if (request.body.rfind(prefix, 0) != 0) return {400, ""};
        // curl_unescape returns a buffer that must go back through curl_free, so it is copied into
        // a string first.
        char* raw = curl_unescape(request.body.c_str() + prefix.size(),
                                  static_cast<int>(request.body.size() - prefix.size()));
        const std::string sealed(raw);
        curl_free(raw);
        const auto json = services::openRequest(sealed, kKey);
        if (!json) return {403, ""};
        lastJson = *json;
        return {200,
                request.target == "/services/validateMarketDay" ? marketDayReply : calendarReply};
    }
};

TEST(RequestCipher, PadsAWholeBlockWhenTheTextFillsItsLastBlock) {
    const std::string thirtyTwo(32, 'j');
    const auto cipher = services::base64Decode(services::sealRequest(thirtyTwo, kKey));
    ASSERT_TRUE(cipher);
    // Text that exactly fills its last 16-byte block still gets a whole block of padding: 32 bytes
    // become 48.
    EXPECT_EQ(cipher->size(), 48u);
    // 31 bytes pad to 32, and base64 of 32 bytes takes 44 characters.
    EXPECT_EQ(services::sealRequest(std::string(31, 'j'), kKey).size(), 44u);  // 32 bytes of cipher
    EXPECT_EQ(services::openRequest(services::sealRequest(thirtyTwo, kKey), kKey), thirtyTwo);
    EXPECT_FALSE(services::openRequest(services::sealRequest(thirtyTwo, kKey), "OtherKeyText"));
    // The base64 is one line, with no line breaks, since it travels as a form value.
    EXPECT_EQ(services::sealRequest("x", kKey).find('\n'), std::string::npos);
}

TEST(MarketCalendarClient, SendsSealedJsonAndReadsTheReplies) {
    Service service;
    LoopbackHttpServer server([&](const auto& request) { return service.answer(request); });
    MarketCalendarClient client({server.baseUrl(), kKey});

    EXPECT_TRUE(client.isMarketDay("20160705", ""));
    EXPECT_EQ(service.lastPath, "/services/validateMarketDay");
    // The JSON text is matched exactly, with a blank after each colon and comma.
    EXPECT_EQ(service.lastJson, R"({"date": "20160705", "type": ""})");

    EXPECT_EQ(client.marketDaysBefore("20160705", 2, ""),
              (std::vector<std::string>{"2016-07-01", "2016-06-30"}));
    EXPECT_EQ(service.lastPath, "/services/marketCalendar");
    EXPECT_EQ(service.lastJson, R"({"date": "20160705", "day": 2, "type": ""})");

    MarketCalendarClient wrongKey({server.baseUrl(), "NotTheKey123"});
    // The service answers 403 to the wrong key, which the client turns into false and an empty
    // list.
    EXPECT_FALSE(wrongKey.isMarketDay("20160705", ""));
    EXPECT_TRUE(wrongKey.marketDaysBefore("20160705", 2, "").empty());
}

TEST(MarketCalendarClient, ReplyRules) {
    const struct {
        const char* reply;
        bool marketDay;
    } dayCases[] = {{R"({"returnCode":"200","status":"Y"})", true},
                    {R"({"returnCode":"200","status":"N"})", false},
                    {R"({"returnCode":200,"status":"Y"})", false},
                    {R"({"returnCode":"500","status":"Y"})", false},
                    {R"({"returnCode":"200"})", false},
                    {R"({"returnCode":"200","status":1})", false},
                    {"not json", false}};
    for (const auto& c : dayCases)
        EXPECT_EQ(MarketCalendarClient::readMarketDayReply(c.reply), c.marketDay) << c.reply;

    using Dates = std::vector<std::string>;
    // The code field must be a JSON string holding an array of objects; "false" gives no dates.
    EXPECT_EQ(MarketCalendarClient::readCalendarReply(R"({"returnCode":200,"code":"false"})"),
              Dates{});
    EXPECT_EQ(MarketCalendarClient::readCalendarReply(
                  R"({"returnCode":500,"code":"[{\"date\":\"2016-07-01\"}]"})"),
              Dates{});
    // An entry without a date is skipped and the others are kept.
    EXPECT_EQ(MarketCalendarClient::readCalendarReply(
                  R"({"returnCode":"x","code":"[{\"date\":\"2016-07-01\"},{}]"})"),
              Dates{"2016-07-01"});
    EXPECT_EQ(MarketCalendarClient::readCalendarReply(R"({"returnCode":200,"code":"{}"})"),
              Dates{});
    // A reply that does not parse as JSON gives no dates.
    EXPECT_EQ(MarketCalendarClient::readCalendarReply("{"), Dates{});
}

TEST(MarketCalendarClient, ASilentOrMissingServiceFailsWithinItsTimeOut) {
    Service service;
    LoopbackHttpServer slow([&](const auto& request) { return service.answer(request); }, 2000);
    MarketCalendarClient client({slow.baseUrl(), kKey, 500, 300});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.isMarketDay("20160705", ""));
    // The server answers late, and the call must fail well before that answer would arrive.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1800));

    // With nothing listening at the base URL, the list comes back empty.
    MarketCalendarClient nobody({"http://127.0.0.1:1", kKey, 500, 500});
    EXPECT_TRUE(nobody.marketDaysBefore("20160705", 2, "").empty());
}

}  // namespace
