/*
 * Fetches bar history text from a SOAP service, one request per call. Each period method hands the
 * matching proxy member to the shared call template, and bars() picks the method from a period
 * number. The template sets up a proxy context for the single request: the namespace table for the
 * endpoint, UTF-8 strings and one time-out for every phase. It converts the type text from GBK to
 * UTF-8 on the way out and the reply back to GBK. Calls share only the endpoint and time-out fixed
 * at construction, and a failed call or a missing result yields an empty string.
 */
#include "client/services/GetKChartDataInterfaceXX.h"

#include "BarHistoryKChartDataProxy.h"
#include "client/services/soap/SoapNamespaces.h"
#include "common/TextCodec.h"

#include <sys/socket.h>

namespace services {

using namespace BarHistory;

// The endpoint is joined once from scheme, host, port and the fixed path server.wsdl, so every
// later call reuses the same text.
GetKChartDataInterfaceXX::GetKChartDataInterfaceXX(std::string host, std::chrono::seconds timeout,
                                                   int port)
    : endpoint_("http://" + host + ":" + std::to_string(port) + "/server.wsdl"),
      timeout_(timeout) {}

namespace {

// One call in a fresh context that lives for the call.
template <typename Request, typename Response>
std::string call(const std::string& endpoint, std::chrono::seconds timeout,
                 int (KChartDataProxy::*method)(const char*, const char*, Request*, Response*),
                 int sdate, int edate, const std::string& type) {
    KChartDataProxy proxy;
    const SoapNamespaces namespaces(endpoint);
    soap_set_namespaces(proxy.soap, namespaces.table());
    soap_set_mode(proxy.soap, SOAP_C_UTFSTRING);
    // A single count of seconds bounds the connect, send, receive and whole-transfer phases alike;
    // for example, a 10-second setting gives each phase 10 seconds.
    const int seconds = static_cast<int>(timeout.count());
    proxy.soap->connect_timeout = seconds;
    proxy.soap->send_timeout = seconds;
    proxy.soap->recv_timeout = seconds;
    proxy.soap->transfer_timeout = seconds;
    proxy.soap->socket_flags = MSG_NOSIGNAL;  // a service gone is a failed call, not a signal
    // wireType must outlive the request, because request.type keeps only its address.
    std::string wireType = common::gbkToUtf8(type);
    Request request;
    request.sdate = sdate;
    request.edate = edate;
    request.type = &wireType;
    Response response;
    std::string result;
    // The result is taken only when the call succeeded and carried a result, so a failure and a
    // missing result both return an empty string.
    if ((proxy.*method)(endpoint.c_str(), "", &request, &response) == SOAP_OK &&
        response.result != nullptr)
        result = common::utf8ToGbk(*response.result);
    // The reply was already copied and converted into result, so releasing the context's data here
    // does not touch what is returned.
    proxy.destroy();
    return result;
}

}  // namespace

// The period methods differ only in the proxy member they pass.
std::string GetKChartDataInterfaceXX::oneMin(int s, int e, const std::string& t) {
    return call(endpoint_, timeout_, &KChartDataProxy::onemin, s, e, t);
}
std::string GetKChartDataInterfaceXX::threeMin(int s, int e, const std::string& t) {
    return call(endpoint_, timeout_, &KChartDataProxy::threemin, s, e, t);
}
std::string GetKChartDataInterfaceXX::fiveMin(int s, int e, const std::string& t) {
    return call(endpoint_, timeout_, &KChartDataProxy::fivemin, s, e, t);
}
std::string GetKChartDataInterfaceXX::fifteenMin(int s, int e, const std::string& t) {
    return call(endpoint_, timeout_, &KChartDataProxy::fifteenmin, s, e, t);
}
std::string GetKChartDataInterfaceXX::thirtyMin(int s, int e, const std::string& t) {
    return call(endpoint_, timeout_, &KChartDataProxy::thirtymin, s, e, t);
}
std::string GetKChartDataInterfaceXX::sixtyMin(int s, int e, const std::string& t) {
    return call(endpoint_, timeout_, &KChartDataProxy::sixtymin, s, e, t);
}
std::string GetKChartDataInterfaceXX::oneDay(int s, int e, const std::string& t) {
    return call(endpoint_, timeout_, &KChartDataProxy::oneday, s, e, t);
}

std::string GetKChartDataInterfaceXX::bars(int period, int sdate, int edate,
                                           const std::string& type) {
    // Period 0 means daily and the others are minutes; any other number, 10 for example, returns
    // an empty string without a network call.
    switch (period) {
        case 0:
            return oneDay(sdate, edate, type);
        case 1:
            return oneMin(sdate, edate, type);
        case 3:
            return threeMin(sdate, edate, type);
        case 5:
            return fiveMin(sdate, edate, type);
        case 15:
            return fifteenMin(sdate, edate, type);
        case 30:
            return thirtyMin(sdate, edate, type);
        case 60:
            return sixtyMin(sdate, edate, type);
        default:
            return {};
    }
}

}  // namespace services
