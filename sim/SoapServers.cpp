#include "sim/SoapServers.h"

#include "BarHistoryKChartDataService.h"
#include "TimeSvcTimeServiceService.h"
#include "client/services/soap/SoapNamespaces.h"
#include "sim/AcceptBackOff.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace sim {
namespace {

// What a service method needs; reached through the context's user pointer.
struct ServiceContext {
    MarketModel* market;
    ServiceFaults* faults;
    int clockShiftSeconds = 0;
};

// Applies the fault plan of one answer: waits, then fails, empties or garbles `result`.
// Returns SOAP_OK or the fault's code.
int withFaults(struct soap* soap, std::string& result) {
    const auto* context = static_cast<const ServiceContext*>(soap->user);
    const ServiceFaults::Plan plan = context->faults->next();
    if (plan.stall.count() > 0) std::this_thread::sleep_for(plan.stall);
    switch (plan.kind) {
        case ServiceFaults::Kind::Fail:
            return soap_receiver_fault(soap, "injected fault", nullptr);
        case ServiceFaults::Kind::Empty:
            result.clear();
            break;
        case ServiceFaults::Kind::Garbage:
            result = "\x01garbage \xff#@ 2016";
            break;
        case ServiceFaults::Kind::None:
            break;
    }
    return SOAP_OK;
}

template <typename Request, typename Response>
int answerBars(struct soap* soap, int period, const Request* request, Response* response) {
    const auto* context = static_cast<const ServiceContext*>(soap->user);
    const std::string type = request->type ? *request->type : std::string();
    const std::string product = type.substr(0, type.find('@'));
    response->result = BarHistory::soap_new_std__string(soap);
    *response->result =
        context->market->barHistory(product, period, request->sdate, request->edate);
    return withFaults(soap, *response->result);
}

// The generated services put their built-in namespace table back before each dispatch; these
// keep ours, which matches the service's address whatever host and port it is reached on.
// A copy serves one accepted connection with the settings and namespace table of its original.
template <typename Derived>
Derived* copyService(const Derived& original) {
    auto* dup = new Derived;
    soap_done(dup->soap);
    soap_copy_context(dup->soap, original.soap);
    dup->table = original.table;
    if (dup->table) soap_set_namespaces(dup->soap, dup->table);
    return dup;
}

class BarService : public BarHistory::KChartDataService {
  public:
    const Namespace* table = nullptr;
    void KChartDataService_init(soap_mode in, soap_mode out) override {
        KChartDataService::KChartDataService_init(in, out);
        if (table) soap_set_namespaces(soap, table);
    }
    BarService* copy() override { return copyService(*this); }
};

class TimeService : public TimeSvc::TimeServiceService {
  public:
    const Namespace* table = nullptr;
    void TimeServiceService_init(soap_mode in, soap_mode out) override {
        TimeServiceService::TimeServiceService_init(in, out);
        if (table) soap_set_namespaces(soap, table);
    }
    TimeService* copy() override { return copyService(*this); }
};

// Serves one service until stopped: accepts with a short time-out so that a stop is seen soon,
// and hands every connection to a thread of its own (at most kMaxClients at once; more are
// turned away), each with receive and send time-outs, so one idle client blocks nobody. A stop
// shuts the clients' sockets, so it never waits on them.
template <typename Service>
class ServiceLoop {
  public:
    static constexpr int kMaxClients = 16;
    static constexpr int kIoTimeoutSeconds = 5;

    ServiceLoop(const std::string& host, std::uint16_t port, const std::string& ns1Uri,
                ServiceContext* context)
        : namespaces_(ns1Uri) {
        service_.table = namespaces_.table();
        soap_set_namespaces(service_.soap, namespaces_.table());
        soap_set_mode(service_.soap, SOAP_C_UTFSTRING);
        service_.soap->user = context;
        service_.soap->accept_timeout = -200000;  // 200 ms
        service_.soap->recv_timeout = kIoTimeoutSeconds;
        service_.soap->send_timeout = kIoTimeoutSeconds;
        service_.soap->bind_flags = SO_REUSEADDR;
        service_.soap->socket_flags = MSG_NOSIGNAL;  // a client gone is an error, not a signal
        if (!soap_valid_socket(soap_bind(service_.soap, host.c_str(), port, 64)))
            throw std::runtime_error("cannot listen on port " + std::to_string(port));
        thread_ = std::thread([this] { run(); });
    }
    ~ServiceLoop() {
        stop_ = true;
        thread_.join();
        std::unique_lock lock(mutex_);
        for (Service* client : clients_) ::shutdown(client->soap->socket, SHUT_RDWR);
        ended_.wait(lock, [this] { return running_ == 0; });
    }

  private:
    void run() {
        while (!stop_) {
            if (!soap_valid_socket(soap_accept(service_.soap))) {
                // A time-out leaves no error number; a failed accept (out of descriptors, most
                // often) fails again at once while its connection waits, so it is not retried
                // before a pause.
                if (service_.soap->errnum != 0) pause(backOff_.next());
                continue;
            }
            backOff_.succeeded();
            std::unique_lock lock(mutex_);
            if (running_ >= kMaxClients) {
                lock.unlock();
                soap_closesock(service_.soap);
                continue;
            }
            Service* client = service_.copy();  // takes over the accepted socket
            if (client == nullptr) {
                soap_closesock(service_.soap);
                continue;
            }
            clients_.insert(client);
            ++running_;
            std::thread([this, client] { serve(client); }).detach();
        }
    }

    // Waits, in short steps so that a stop is seen soon.
    void pause(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(AcceptBackOff::kFirst);
    }

    void serve(Service* client) {
        client->serve();
        {
            std::lock_guard lock(mutex_);
            clients_.erase(client);  // a stop no longer reaches for its socket
        }
        client->destroy();
        delete client;
        std::lock_guard lock(mutex_);
        --running_;
        ended_.notify_all();
    }

    services::SoapNamespaces namespaces_;
    Service service_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    std::set<Service*> clients_;
    int running_ = 0;        // serving threads that have not ended
    AcceptBackOff backOff_;  // the accepting thread's own
    std::thread thread_;
};

}  // namespace

struct SoapServers::Impl {
    ServiceContext context;
    ServiceLoop<BarService> bars;
    ServiceLoop<TimeService> time;

    Impl(const ExchangeOptions& o, MarketModel& market, ServiceFaults& faults)
        : context{&market, &faults, o.clockShiftSeconds},
          bars(o.host, o.barHistoryPort(),
               "http://" + o.host + ":" + std::to_string(o.barHistoryPort()) + "/server.wsdl",
               &context),
          time(o.host, o.timePort(),
               "http://" + o.host + ":" + std::to_string(o.timePort()) + "/time.wsdl", &context) {}
};

SoapServers::SoapServers(const ExchangeOptions& options, MarketModel& market, ServiceFaults& faults)
    : impl_(std::make_unique<Impl>(options, market, faults)) {}
SoapServers::~SoapServers() = default;

}  // namespace sim

// The generated services' methods.
namespace BarHistory {
int KChartDataService::onemin(_ns1__onemin* r, _ns1__oneminResponse* out) {
    return sim::answerBars(soap, 1, r, out);
}
int KChartDataService::threemin(_ns1__threemin* r, _ns1__threeminResponse* out) {
    return sim::answerBars(soap, 3, r, out);
}
int KChartDataService::fivemin(_ns1__fivemin* r, _ns1__fiveminResponse* out) {
    return sim::answerBars(soap, 5, r, out);
}
int KChartDataService::tenmin(_ns1__tenmin* r, _ns1__tenminResponse* out) {
    return sim::answerBars(soap, 10, r, out);
}
int KChartDataService::fifteenmin(_ns1__fifteenmin* r, _ns1__fifteenminResponse* out) {
    return sim::answerBars(soap, 15, r, out);
}
int KChartDataService::thirtymin(_ns1__thirtymin* r, _ns1__thirtyminResponse* out) {
    return sim::answerBars(soap, 30, r, out);
}
int KChartDataService::sixtymin(_ns1__sixtymin* r, _ns1__sixtyminResponse* out) {
    return sim::answerBars(soap, 60, r, out);
}
int KChartDataService::oneday(_ns1__oneday* r, _ns1__onedayResponse* out) {
    return sim::answerBars(soap, 0, r, out);
}
}  // namespace BarHistory

namespace TimeSvc {
int TimeServiceService::current(_ns1__current*, _ns1__currentResponse* out) {
    const auto* context = static_cast<const sim::ServiceContext*>(soap->user);
    const std::time_t now = std::time(nullptr) + context->clockShiftSeconds;
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    out->result = soap_new_std__string(soap);
    *out->result = text;
    return sim::withFaults(soap, *out->result);
}
}  // namespace TimeSvc
