#pragma once

#include "sim/ExchangeOptions.h"
#include "sim/ServiceFaults.h"

#include <asio.hpp>

#include <memory>
#include <string>
#include <vector>

namespace sim {

// The exchange's HTTP side: the market calendar ("/services/validateMarketDay",
// "/services/marketCalendar", requests sealed with the shared key), the usage statistics hit
// ("/Statistic/insertStatistic") and the update list ("/UpdateList.ini"). One request per
// connection.
class HttpService {
  public:
    HttpService(asio::io_context& io, const ExchangeOptions& options, ServiceFaults& faults);
    ~HttpService();

    struct Reply {
        int status;
        std::string body;
    };
    // The answer to one request; pure, so that the rules are tested without sockets.
    static Reply answer(const std::string& method, const std::string& target,
                        const std::string& body, const std::string& calendarKey,
                        bool everyDay = false);

    // The usage hits received so far: the query text after "insertStatistic?" of each.
    std::vector<std::string> statisticsHits() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
