#pragma once

#include "sim/ExchangeOptions.h"
#include "sim/MarketModel.h"
#include "sim/ServiceFaults.h"

#include <memory>

namespace sim {

// The bar history service (port 10689, "/server.wsdl") and the time service (port 10700,
// "/time.wsdl"), each on a thread of its own, from the same schema the client's proxies use.
class SoapServers {
  public:
    SoapServers(const ExchangeOptions& options, MarketModel& market, ServiceFaults& faults);
    ~SoapServers();
    SoapServers(const SoapServers&) = delete;
    SoapServers& operator=(const SoapServers&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
