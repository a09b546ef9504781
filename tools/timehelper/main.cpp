// Horalis: learns the server's clock for the trading client. It waits hidden, under the name
// "GetHoralis", for message 1912 carrying the client's reply window, asks the time service for
// the server's date and time, sends (date, offset) back with message 1912 and ends. It ends too
// when no request comes within a minute, so hidden copies never pile up.
#include "TimeSvcTimeServiceProxy.h"
#include "client/services/soap/SoapNamespaces.h"
#include "platform/Folders.h"
#include "platform/LocalChannel.h"
#include "platform/Profile.h"
#include "tools/timehelper/ServerClock.h"

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr unsigned kServerClockMessage = 1912;
constexpr std::chrono::seconds kWaitForRequest{60};
constexpr int kCallTimeoutSeconds = 5;

// Takes the first 1912 that arrives; every other message is ignored.
class Requests : public platform::MessageSink {
  public:
    platform::LResult send(unsigned message, platform::WParam w, platform::LParam) override {
        if (message != kServerClockMessage) return 0;
        const std::lock_guard lock(mutex_);
        if (!replyWindow_) replyWindow_ = static_cast<std::uint64_t>(w);
        arrived_.notify_all();
        return 0;
    }
    bool post(unsigned message, platform::WParam w, platform::LParam l) override {
        send(message, w, l);
        return true;
    }
    std::optional<std::uint64_t> waitFor(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [this] { return replyWindow_.has_value(); });
        return replyWindow_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<std::uint64_t> replyWindow_;
};

// The service's reply, or empty when the call fails or carries no result.
std::string askServerTime(const std::string& endpoint) {
    TimeSvc::TimeServiceProxy proxy;
    const services::SoapNamespaces namespaces(endpoint);
    soap_set_namespaces(proxy.soap, namespaces.table());
    soap_set_mode(proxy.soap, SOAP_C_UTFSTRING);
    proxy.soap->connect_timeout = proxy.soap->send_timeout = proxy.soap->recv_timeout =
        proxy.soap->transfer_timeout = kCallTimeoutSeconds;
    proxy.soap->socket_flags = MSG_NOSIGNAL;
    TimeSvc::_ns1__current request;
    TimeSvc::_ns1__currentResponse response;
    std::string result;
    if (proxy.current(endpoint.c_str(), "", &request, &response) == SOAP_OK &&
        response.result != nullptr)
        result = *response.result;
    proxy.destroy();
    return result;
}

int localSecondsOfDay(std::time_t moment) {
    std::tm tm{};
    localtime_r(&moment, &tm);
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    const platform::Folders folders = platform::Folders::ofRunningProgram();
    const platform::Profile config(folders.settings + "Config.ini");
    const std::string endpoint =
        "http://" + config.readString("Services", "TimeHost", "127.0.0.1") + ":" +
        std::to_string(config.readInt("Services", "TimePort", 10700)) + "/time.wsdl";
    Requests requests;
    const std::unique_ptr<platform::LocalEndpoint> window =
        platform::LocalEndpoint::open("GetHoralis", requests);
    if (!window) return 1;  // another copy answers already
    const std::optional<std::uint64_t> replyWindow = requests.waitFor(kWaitForRequest);
    if (!replyWindow) return 0;
    const std::time_t before = std::time(nullptr);
    const std::string reply = askServerTime(endpoint);
    const std::time_t after = std::time(nullptr);
    const std::optional<timehelper::ServerClock> clock =
        timehelper::serverClockOf(reply, localSecondsOfDay(before), after - before);
    if (!clock) return 0;
    platform::postLocalMessage(
        platform::replyEndpointName(*replyWindow),
        {kServerClockMessage, static_cast<std::uint64_t>(clock->date), clock->offset});
    return 0;
}
