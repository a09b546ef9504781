#include "client/net/QueryFeedWorker.h"

#include "client/net/Commands.h"
#include "client/net/TextSplit.h"
#include "client/net/TradeGrammar.h"
#include "common/Numbers.h"
#include "platform/ThreadName.h"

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
    initialCancel_ = true;
    cycles_.stop();
    std::lock_guard lock(initialMutex_);
    if (initial_.joinable()) initial_.join();
}

void QueryFeedWorker::runCycle() {
    if (!query_.isConnected()) {
        if (state_.queryState == kLinkConnected) {
            state_.queryState = kLinkLost;
            window_.send(kLinkEventMessage, kQueryLink, kLinkLost);
        }
        return;
    }
    for (const InboundMessage& message : query_.takeInbound()) handle(std::string(message.body));
}

void QueryFeedWorker::handle(const std::string& raw) {
    const std::string_view body = common::trimBlanks(raw);
    if (body.empty()) return;
    if (contains(body, "status:1")) {
        if (state_.queryState == kLinkConnected) return;
        state_.busyKind = kBusyIdle;
        state_.busyKind = kBusyInitialising;
        summaryReceived_ = positionReceived_ = orderListReceived_ = false;
        startInitialQueries();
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
        orderListReceived_ = true;
        const unsigned slot = state_.orderListSlot;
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

void QueryFeedWorker::startInitialQueries() {
    std::lock_guard lock(initialMutex_);
    if (initialRunning_) return;
    if (initial_.joinable()) initial_.join();
    initialRunning_ = true;
    initialCancel_ = false;
    initial_ = std::thread([this] {
        platform::nameThisThread("query-initial");
        initialQueries();
    });
}

bool QueryFeedWorker::pause(int steps) {
    for (int i = 0; i < steps; ++i) {
        if (initialCancel_ || cycles_.stopping()) return false;
        std::this_thread::sleep_for(step_);
    }
    return !initialCancel_;
}

bool QueryFeedWorker::askUntilAnswered(unsigned slotMessage, std::atomic<unsigned>& slot,
                                       const std::string& command, std::atomic<bool>& received) {
    slot = slotMessage;
    while (!received) {
        state_.queryWaitTicks = 0;
        send_(command);
        for (int i = 0; i < 10 && !received; ++i)
            if (!pause(1) || state_.queryState != kLinkConnected) return false;
    }
    return true;
}

void QueryFeedWorker::initialQueries() {
    if (pause(10) &&
        askUntilAnswered(kInitialSummaryMessage, state_.summarySlot, commands::summary(),
                         summaryReceived_) &&
        askUntilAnswered(kInitialPositionMessage, state_.positionSlot, commands::position(),
                         positionReceived_)) {
        state_.orderListRequestNumber = 1;
        askUntilAnswered(kInitialOrderListMessage, state_.orderListSlot,
                         commands::ordersByState(2, 1), orderListReceived_);
    }
    initialRunning_ = false;
}

}  // namespace net
