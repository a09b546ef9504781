#pragma once

#include <chrono>
#include <string>

namespace services {

// Where bars come from: one call per period (0 daily, else minutes). Returns the service's text,
// empty when the call failed or carried no result.
class BarHistorySource {
  public:
    virtual ~BarHistorySource() = default;
    virtual std::string bars(int period, int sdate, int edate, const std::string& type) = 0;
};

// The bar history service over SOAP: a fresh context per call, UTF-8 on the wire (texts are GBK
// in the program), the endpoint "http://<host>:10689/server.wsdl" (another port only where a
// setting asks, as tests of several exchanges do) and an empty SOAPAction. Every
// call has connect, send and receive time-outs, so a stalled service ends as a failed call.
class GetKChartDataInterfaceXX : public BarHistorySource {
  public:
    static constexpr int kPort = 10689;

    GetKChartDataInterfaceXX(std::string host, std::chrono::seconds timeout, int port = kPort);

    std::string oneMin(int sdate, int edate, const std::string& type);
    std::string threeMin(int sdate, int edate, const std::string& type);
    std::string fiveMin(int sdate, int edate, const std::string& type);
    std::string fifteenMin(int sdate, int edate, const std::string& type);
    std::string thirtyMin(int sdate, int edate, const std::string& type);
    std::string sixtyMin(int sdate, int edate, const std::string& type);
    std::string oneDay(int sdate, int edate, const std::string& type);

    // 1, 3, 5, 15, 30, 60 minutes or 0 daily; any other period (10 minutes too) makes no call.
    std::string bars(int period, int sdate, int edate, const std::string& type) override;
    const std::string& endpoint() const { return endpoint_; }

  private:
    std::string endpoint_;
    std::chrono::seconds timeout_;
};

}  // namespace services
