#include "client/net/QueryFeedWorker.h"

#include "client/net/Commands.h"
#include "client/net/TextSplit.h"
#include "client/net/TradeGrammar.h"
#include "common/Numbers.h"

namespace net {

QueryFeedWorker::QueryFeedWorker(platform::MessageSink& window, LinkFeed& query,
                                 AccountState& state, Send send, std::chrono::milliseconds step)
    : window_(window), query_(query), state_(state), send_(std::move(send)), step_(step) {}

QueryFeedWorker::~QueryFeedWorker() {
    stop();
}

void QueryFeedWorker::start() {
    cycles_.start("query-feed", [this] {
        runCycle();
        return step_;
    });
}

void QueryFeedWorker::stop() {
    cycles_.stop();
}

void QueryFeedWorker::runCycle() {
    if (!query_.isConnected()) {
        if (state_.queryState == kLinkConnected) {
            state_.queryState = kLinkLost;
            window_.send(kLinkEventMessage, kQueryLink, kLinkLost);
        }
    } else {
        for (const InboundMessage& message : query_.takeInbound())
            handle(std::string(message.body));
    }
    advanceInitialQueries();
}

void QueryFeedWorker::handle(const std::string& raw) {
    const std::string_view body = common::trimBlanks(raw);
    if (body.empty()) return;
    if (contains(body, "status:1")) {
        if (state_.queryState == kLinkConnected) return;
        state_.busyKind = kBusyIdle;
        state_.busyKind = kBusyInitialising;
        summaryReceived_ = positionReceived_ = orderListReceived_ = false;
        if (initial_ == Initial::Off) {
            initial_ = Initial::Settling;
            initialTicks_ = 0;
            initialRunning_ = true;
        }
        state_.queryState = kLinkConnected;
        window_.send(kLinkEventMessage, kQueryLink, kLinkConnected);
    } else if (contains(body, "status:-1")) {
    } else if (contains(body, "PositionResult")) {
        positionReceived_ = true;
        PositionList list = parsePositionList(body);
        const unsigned slot = state_.positionSlot;
        for (PositionRecord& row : list.rows) {
            window_.send(slot, reinterpret_cast<platform::WParam>(&row), 0);
            state_.queryWaitTicks = 0;
        }
        if (list.endMark) window_.send(slot, 0, 0);
        state_.busyKind = kBusyIdle;
    } else if (contains(body, "SubmittedOrdersResult")) {
        auto rows = parseOrderList(body);
        const unsigned slot = state_.orderListSlot;
        // Only a list routed to the initial message answers the initial query: a late page of a
        // query cut by the drop, arriving after the login, must not leave the desk without one.
        orderListReceived_ = orderListReceived_ || slot == kInitialOrderListMessage;
        if (rows)
            window_.send(slot, reinterpret_cast<platform::WParam>(rows->data()),
                         static_cast<platform::LParam>(rows->size()));
        else
            window_.send(slot, 0, 0);
    } else if (contains(body, "ExecOrdersResult")) {
        // The window stores no message for executions; rows go out only when a screen asks.
        if (const unsigned slot = state_.executedOrdersSlot; slot != 0)
            for (ExecOrderRecord& row : parseExecOrders(body))
                window_.send(slot, reinterpret_cast<platform::WParam>(&row), 0);
    } else if (contains(body, "SummaryResult")) {
        // Only a complete summary answers the question; a short one is asked again.
        if (auto summary = parseSummaryResult(body)) {
            summaryReceived_ = true;
            window_.send(state_.summarySlot, reinterpret_cast<platform::WParam>(&*summary), 0);
        }
    } else if (contains(body, "EditPwdResult")) {
        std::string result = parseEditPwdResult(body);
        window_.send(kEditPasswordMessage, reinterpret_cast<platform::WParam>(&result), 0);
    }
}

// The initial queries advance once a cycle: a second's settling, then the summary, the
// positions and today's orders in turn, each asked again every ten cycles until answered, and
// all given up when the link is lost.
void QueryFeedWorker::advanceInitialQueries() {
    if (initial_ == Initial::Off) return;
    ++initialTicks_;
    if (initial_ == Initial::Settling) {
        if (initialTicks_ >= kAskAgainTicks) askFrom(Initial::Summary);
        return;
    }
    if (state_.queryState != kLinkConnected) return endInitialQueries();
    if (answered(initial_)) return askFrom(next(initial_));
    if (initialTicks_ >= kAskAgainTicks) ask(initial_);
}

QueryFeedWorker::Initial QueryFeedWorker::next(Initial stage) {
    return stage == Initial::Summary     ? Initial::Positions
           : stage == Initial::Positions ? Initial::Orders
                                         : Initial::Off;
}

// Asks the first stage from `stage` on that is not answered already.
void QueryFeedWorker::askFrom(Initial stage) {
    while (stage != Initial::Off && answered(stage)) stage = next(stage);
    if (stage == Initial::Off) return endInitialQueries();
    ask(stage);
}

bool QueryFeedWorker::answered(Initial stage) const {
    switch (stage) {
        case Initial::Summary:
            return summaryReceived_;
        case Initial::Positions:
            return positionReceived_;
        case Initial::Orders:
            return orderListReceived_;
        default:
            return false;
    }
}

void QueryFeedWorker::ask(Initial stage) {
    initial_ = stage;
    initialTicks_ = 0;
    state_.queryWaitTicks = 0;
    switch (stage) {
        case Initial::Summary:
            state_.summarySlot = kInitialSummaryMessage;
            send_(commands::summary());
            return;
        case Initial::Positions:
            state_.positionSlot = kInitialPositionMessage;
            send_(commands::position());
            return;
        case Initial::Orders:
            state_.orderListRequestNumber = 1;
            state_.orderListSlot = kInitialOrderListMessage;
            send_(commands::ordersByState(2, 1));
            return;
        default:
            return;
    }
}

void QueryFeedWorker::endInitialQueries() {
    initial_ = Initial::Off;
    initialRunning_ = false;
}

}  // namespace net
