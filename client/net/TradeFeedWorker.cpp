/*
 * Polls the TRADE link feed and turns each taken message into window messages through handle(),
 * which sorts status lines, a same-login notice and parsed pushes. Link states live in the shared
 * AccountState, so each change is reported once, and report() writes the state before telling the
 * window.
 */
#include "client/net/TradeFeedWorker.h"

#include "client/net/TextSplit.h"
#include "client/net/TradeGrammar.h"

namespace net {

TradeFeedWorker::TradeFeedWorker(platform::MessageSink& window, LinkFeed& trade,
                                 AccountState& state, StopLinks stopTrade, StopLinks stopQuery)
    : window_(window),
      trade_(trade),
      state_(state),
      stopTrade_(std::move(stopTrade)),
      stopQuery_(std::move(stopQuery)) {}

TradeFeedWorker::~TradeFeedWorker() {
    stop();
}

void TradeFeedWorker::start() {
    // The lambda returns 100 ms as the delay before the next cycle.
    cycles_.start("trade-feed", [this] {
        runCycle();
        return std::chrono::milliseconds(100);
    });
}

void TradeFeedWorker::stop() {
    cycles_.stop();
}

void TradeFeedWorker::report(int link, int linkState) {
    (link == kTradeLink ? state_.tradeState : state_.queryState) = linkState;
    window_.send(kLinkEventMessage, static_cast<platform::WParam>(link), linkState);
}

void TradeFeedWorker::runCycle() {
    if (!trade_.isConnected()) {
        // Only a link last seen connected reports a loss, so a cut link yields one kLinkLost
        // rather than one per cycle.
        if (state_.tradeState == kLinkConnected) report(kTradeLink, kLinkLost);
        return;
    }
    for (const InboundMessage& message : trade_.takeInbound()) handle(std::string(message.body));
}

void TradeFeedWorker::handle(const std::string& body) {
    // "status:-1" does not contain "status:1", so the two tests cannot mix; a negative status is
    // dropped without a report.
    if (contains(body, "status:1")) {
        if (state_.tradeState != kLinkConnected) report(kTradeLink, kLinkConnected);
        return;
    }
    if (contains(body, "status:-1")) return;
    if (contains(body, "SameLogin")) {
        // Each link is reported and stopped only when not already forced out, so a repeated notice
        // stops nothing twice.
        if (state_.tradeState != kLinkForcedOut) {
            report(kTradeLink, kLinkForcedOut);
            if (stopTrade_) stopTrade_();
        }
        if (state_.queryState != kLinkForcedOut) {
            report(kQueryLink, kLinkForcedOut);
            if (stopQuery_) stopQuery_();
        }
        return;
    }
    TradePushes pushes = parseTradePushes(body);
    for (OrderInfoRecord& info : pushes.orderInfos)
        if (const unsigned slot = state_.orderInfoSlot; slot != 0)
            window_.send(slot, reinterpret_cast<platform::WParam>(&info), 0);
    for (PositionRecord& position : pushes.positions)
        window_.send(kPositionPushMessage, reinterpret_cast<platform::WParam>(&position), 0);
    for (SummaryRecord& summary : pushes.summaries)
        window_.send(kSummaryPushMessage, reinterpret_cast<platform::WParam>(&summary), 0);
}

}  // namespace net
