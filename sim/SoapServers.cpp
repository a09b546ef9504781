#include "sim/SoapServers.h"

#include "BarHistoryKChartDataService.h"
#include "TimeSvcTimeServiceService.h"
#include "client/services/soap/SoapNamespaces.h"

#include <atomic>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace sim {
namespace {

// What a service method needs; reached through the context's user pointer.
struct ServiceContext {
    const MarketModel* market;
};

template <typename Request, typename Response>
int answerBars(struct soap* soap, int period, const Request* request, Response* response) {
    const auto* context = static_cast<const ServiceContext*>(soap->user);
    const std::string type = request->type ? *request->type : std::string();
    const std::string product = type.substr(0, type.find('@'));
    response->result = BarHistory::soap_new_std__string(soap);
    *response->result =
        context->market->barHistory(product, period, request->sdate, request->edate);
    return SOAP_OK;
}

// The generated services put their built-in namespace table back before each dispatch; these
// keep ours, which matches the service's address whatever host and port it is reached on.
class BarService : public BarHistory::KChartDataService {
  public:
    const Namespace* table = nullptr;
    void KChartDataService_init(soap_mode in, soap_mode out) override {
        KChartDataService::KChartDataService_init(in, out);
        if (table) soap_set_namespaces(soap, table);
    }
};

class TimeService : public TimeSvc::TimeServiceService {
  public:
    const Namespace* table = nullptr;
    void TimeServiceService_init(soap_mode in, soap_mode out) override {
        TimeServiceService::TimeServiceService_init(in, out);
        if (table) soap_set_namespaces(soap, table);
    }
};

// Serves one service until stopped: accepts with a short time-out so that a stop is seen soon.
template <typename Service>
class ServiceLoop {
  public:
    ServiceLoop(const std::string& host, std::uint16_t port, const std::string& ns1Uri,
                ServiceContext* context)
        : namespaces_(ns1Uri) {
        service_.table = namespaces_.table();
        soap_set_namespaces(service_.soap, namespaces_.table());
        soap_set_mode(service_.soap, SOAP_C_UTFSTRING);
        service_.soap->user = context;
        service_.soap->accept_timeout = -200000;  // 200 ms
        service_.soap->bind_flags = SO_REUSEADDR;
        if (!soap_valid_socket(soap_bind(service_.soap, host.c_str(), port, 16)))
            throw std::runtime_error("cannot listen on port " + std::to_string(port));
        thread_ = std::thread([this] { run(); });
    }
    ~ServiceLoop() {
        stop_ = true;
        thread_.join();
    }

  private:
    void run() {
        while (!stop_) {
            if (!soap_valid_socket(soap_accept(service_.soap))) continue;
            service_.serve();
            service_.destroy();
        }
    }

    services::SoapNamespaces namespaces_;
    Service service_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

struct SoapServers::Impl {
    ServiceContext context;
    ServiceLoop<BarService> bars;
    ServiceLoop<TimeService> time;

    Impl(const ExchangeOptions& o, const MarketModel& market)
        : context{&market},
          bars(o.host, o.barHistoryPort(),
               "http://" + o.host + ":" + std::to_string(o.barHistoryPort()) + "/server.wsdl",
               &context),
          time(o.host, o.timePort(),
               "http://" + o.host + ":" + std::to_string(o.timePort()) + "/time.wsdl", &context) {}
};

SoapServers::SoapServers(const ExchangeOptions& options, const MarketModel& market)
    : impl_(std::make_unique<Impl>(options, market)) {}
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
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    out->result = soap_new_std__string(soap);
    *out->result = text;
    return SOAP_OK;
}
}  // namespace TimeSvc
