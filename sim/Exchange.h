#pragma once

#include "sim/ExchangeOptions.h"
#include "sim/ServiceFaults.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sim {

enum LinkKind : int { LoginLink = 0, MarketLink = 1, DepthLink = 2, TradeLink = 3, QueryLink = 4 };

// Every server the client talks to, on loopback: login servers, market, depth, TRADE and QUERY
// links, and the calendar, statistics and update-list HTTP service. One thread serves them all.
// The fault controls are for tests and the control port; they are safe from any thread.
class Exchange {
  public:
    explicit Exchange(ExchangeOptions options);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // The options it runs with; an automatic port base is the one it took.
    const ExchangeOptions& options() const;
    // The listening control port's socket, for the ControlPort to take over once (-1 after).
    int takeControlSocket();

    // Closes every connection of a link kind (the clients see the server close).
    void dropLinks(LinkKind kind);
    // Accepts and at once closes new connections of the typed links for a while.
    void refuseConnections(std::chrono::milliseconds duration);
    // Holds back everything the exchange would send for a while.
    void stallReplies(std::chrono::milliseconds duration);
    // Sends bytes that are not a frame, or a frame header with an absurd length.
    void sendGarbage(LinkKind kind);
    void sendOversizedLength(LinkKind kind);
    // Answers link logins with "loginresult@status:-1" while set.
    void failLinkLogins(bool fail);
    // Drops the next `count` login-server connections with a reset once their login request
    // came (the client sees a network error, not a refusal); 0 ends it.
    void dropLogins(int count);
    // Sends every order-list answer for this request number (page) twice; 0 ends it.
    void repeatPage(int requestNumber);
    // While set, the store cannot grow, as on a full disk.
    void fillDisk(bool full);

    // Faults on demand of the SOAP services (bar history, time) and the HTTP services.
    ServiceFaults& soapFaults();
    ServiceFaults& httpFaults();
    // The usage hits the statistics address received ("mode=p&mark=...").
    std::vector<std::string> statisticsHits() const;

    std::size_t connections(LinkKind kind) const;
    std::size_t loggedInLinks(LinkKind kind) const;
    std::size_t keptSessions() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
