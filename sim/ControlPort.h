#pragma once

#include "sim/Exchange.h"

#include <memory>

namespace sim {

// A loopback line protocol for tools and tests that run the exchange as a program:
//   drop K | garbage K | oversize K      (K: 1 market, 2 depth, 3 TRADE, 4 QUERY)
//   refuse MS | stall MS | linklogin fail|ok | links K | repeat PAGE | diskfull on|off
//   login drop N                         (the next N login requests are answered with a reset)
//   soap|http stall MS | soap|http fail|empty|garbage [N] | soap|http ok
// Each line is answered with "ok" (or the count for "links"), or "error: ..." .
class ControlPort {
  public:
    explicit ControlPort(Exchange& exchange);
    ~ControlPort();

    // The answer to one line; pure dispatch, used by the port and by tests.
    static std::string execute(Exchange& exchange, const std::string& line);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
