/*
 * Asks a market calendar service over HTTP whether a date is a market day, and for the market days
 * before a date. Each public call builds a compact JSON object, formBody seals it with the shared
 * key text and URL-escapes it into the form field code, post sends it with libcurl and gathers the
 * reply, and a static reader turns the reply's JSON into the answer. Libcurl's global setup runs
 * once per process, on the first construction, with its cleanup registered for exit. Any failure
 * along the way ends as false or an empty list, never as an exception.
 */
#include "client/services/MarketCalendarClient.h"

#include "client/services/RequestCipher.h"

#include <curl/curl.h>
#include <jansson.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace services {
namespace {

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

// call_once keeps curl_global_init to a single run however many clients or threads are
// constructed.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_ALL);
        std::atexit(curl_global_cleanup);
    });
}

// Appends each chunk to the reply string; returning the full byte count tells libcurl to go on,
// while a shorter count would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// json_dumps returns text allocated with malloc, or null; a null result becomes an empty string,
// which post then refuses to send.
std::string dump(const Json& object) {
    std::unique_ptr<char, decltype(&std::free)> text(json_dumps(object.get(), 0), &std::free);
    return text ? std::string(text.get()) : std::string();
}

}  // namespace

MarketCalendarClient::MarketCalendarClient(CalendarSettings settings)
    : settings_(std::move(settings)) {
    initialiseCurlOnce();
}

// With flags 0 the dump is compact, for example {"date":…,"type":…} in insertion order.
std::string MarketCalendarClient::marketDayJson(const std::string& date, const std::string& type) {
    Json object(json_object(), &json_decref);
    json_object_set_new(object.get(), "date", json_string(date.c_str()));
    json_object_set_new(object.get(), "type", json_string(type.c_str()));
    return dump(object);
}

// Same as marketDayJson, with the count of days added as the integer field "day".
std::string MarketCalendarClient::calendarJson(const std::string& date, int days,
                                               const std::string& type) {
    Json object(json_object(), &json_decref);
    json_object_set_new(object.get(), "date", json_string(date.c_str()));
    json_object_set_new(object.get(), "day", json_integer(days));
    json_object_set_new(object.get(), "type", json_string(type.c_str()));
    return dump(object);
}

std::string MarketCalendarClient::formBody(const std::string& json) const {
    // The sealed text is Base64, whose '+', '/' and '=' must be percent-escaped in a form body; a
    // failed escape leaves just "code=".
    const std::string sealed = sealRequest(json, settings_.keyText);
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_escape(sealed.c_str(), static_cast<int>(sealed.size())), &curl_free);
    return "code=" + std::string(escaped ? escaped.get() : "");
}

std::optional<std::string> MarketCalendarClient::post(const std::string& path,
                                                      const std::string& json) const {
    // An empty JSON text means building the request failed, so nothing is sent.
    if (json.empty()) return std::nullopt;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                               &curl_easy_cleanup);
    if (!handle) return std::nullopt;
    // settings_.host carries no path, and each path starts with '/', so the two join into a full
    // URL.
    const std::string url = settings_.host + path;
    const std::string body = formBody(json);
    std::string reply;
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS, so body must stay alive until curl_easy_perform returns;
    // here it lives until the method ends.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
    // NOSIGNAL keeps libcurl's time-outs from using signals, which matters when calls run off the
    // main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The window thread waits on these calls: a silent service must not freeze it.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, settings_.transferTimeoutMs);
    // Only transport errors fail here; the HTTP status is not checked, so any completed reply goes
    // to the readers.
    if (curl_easy_perform(h) != CURLE_OK) return std::nullopt;
    return reply;
}

// The answer is true only when the reply parses, returnCode is the string "200" and status is the
// string "Y"; a returnCode given as the integer 200, or a status of "N", gives false.
bool MarketCalendarClient::readMarketDayReply(const std::string& reply) {
    json_error_t error;
    Json root(json_loads(reply.c_str(), 0, &error), &json_decref);
    if (!root) return false;
    const json_t* returnCode = json_object_get(root.get(), "returnCode");
    if (!json_is_string(returnCode) || std::string_view(json_string_value(returnCode)) != "200")
        return false;
    const json_t* status = json_object_get(root.get(), "status");
    return json_is_string(status) && std::string_view(json_string_value(status)) == "Y";
}

// Unlike the market-day reader, returnCode is rejected only when it is an integer other than 200;
// when it is absent or a string, the reply passes this check.
std::vector<std::string> MarketCalendarClient::readCalendarReply(const std::string& reply) {
    std::vector<std::string> dates;
    json_error_t error;
    Json root(json_loads(reply.c_str(), 0, &error), &json_decref);
    if (!root) {
        std::fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
        return dates;
    }
    const json_t* returnCode = json_object_get(root.get(), "returnCode");
    if (json_is_integer(returnCode) && json_integer_value(returnCode) != 200) return dates;
    // The field "code" holds a JSON array written as text, so it is parsed a second time; the text
    // "false" means there are no dates.
    const json_t* code = json_object_get(root.get(), "code");
    if (!json_is_string(code) || std::string_view(json_string_value(code)) == "false") return dates;
    // A failed second parse leaves a null list, which fails the array check and returns no dates.
    Json list(json_loads(json_string_value(code), 0, &error), &json_decref);
    if (!json_is_array(list.get())) return dates;
    std::size_t index;
    json_t* element;
    // Dates are kept in array order; elements without a string "date" are skipped, so
    // [{"date":"a"},{"x":1}] yields just "a".
    json_array_foreach(list.get(), index, element) {
        const json_t* date = json_object_get(element, "date");
        if (json_is_string(date)) dates.emplace_back(json_string_value(date));
    }
    return dates;
}

bool MarketCalendarClient::isMarketDay(const std::string& date, const std::string& type) {
    // An empty date is answered false without any request.
    if (date.empty()) return false;
    const auto reply = post("/services/validateMarketDay", marketDayJson(date, type));
    return reply && readMarketDayReply(*reply);
}

std::vector<std::string> MarketCalendarClient::marketDaysBefore(const std::string& date, int days,
                                                                const std::string& type) {
    const auto reply = post("/services/marketCalendar", calendarJson(date, days, type));
    return reply ? readCalendarReply(*reply) : std::vector<std::string>{};
}

}  // namespace services
