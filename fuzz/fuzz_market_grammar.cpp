// Contract lists, quote updates and depth updates, decoded and applied as the feed workers do.
#include "client/market/DepthBook.h"
#include "client/market/MarketFeedWorker.h"
#include "client/net/MarketGrammar.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// Takes every message the worker sends or posts and drops it; posts always report success.
class NullWindow : public platform::MessageSink {
  public:
    platform::LResult send(unsigned, platform::WParam, platform::LParam) override { return 0; }
    bool post(unsigned, platform::WParam, platform::LParam) override { return true; }
};

// Hands over its batch once: `std::exchange` leaves it empty, so a second take gets nothing. It
// always reports a live connection.
class OneShotLink : public net::LinkFeed {
  public:
    net::InboundBatch messages;
    net::InboundBatch takeInbound() override { return std::exchange(messages, {}); }
    bool isConnected() const override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);

    net::forEachQuoteAssignment(
        body, [&](std::string_view code, net::QuoteKey key, std::string_view value) {
            // No slice may be longer than the body it came from.
            if (code.size() > size || value.size() > size) std::abort();
            // Whatever the body, no text past its bound reaches a quote.
            if (code.size() > net::kMaxQuoteCodeBytes || value.size() > net::kMaxQuoteValueBytes)
                std::abort();
            (void)key;
        });
    // A parsed list must stay within the contract count and the per-field byte limits.
    if (const auto list = net::parseContractList(body)) {
        if (list->contracts.size() > net::kMaxListContracts) std::abort();
        for (const net::ContractRecord& contract : list->contracts)
            if (contract.code.size() > net::kMaxContractCodeBytes ||
                contract.name.size() > net::kMaxContractNameBytes)
                std::abort();
    }
    market::DepthBook book;
    book.apply(body);

    NullWindow window;
    OneShotLink link;
    market::MarketFeedWorker worker(window, link);
    // Queues a fixed contract list ahead of the body, so `runCycle` handles the fuzzed body after
    // a list.
    link.messages.add("20161201 09:30:00", "[contractlist|CL|a-b][CL1612|x|1][A|y|2]");
    link.messages.add("20161201 09:30:00", body);
    worker.runCycle();
    return 0;
}
