/*
 * Drives the trading desk panel. Desk events (order entry, order buttons, queries, password
 * changes) become commands sent on the TRADE or QUERY link. The replies come back as messages
 * through onMessage and go onto the desk, through toDesk, as rows, notices and text. The order
 * book, the positions map and a single busy slot are shared by all tasks: a query or cancel must
 * begin the busy slot, and it ends on its last answer or on the one-second tick's time-out. The
 * session's result slot is set before each request, so its reply arrives as the matching message.
 */
#include "client/ui/TradeDesk.h"

#include "client/net/LinkRegistry.h"
#include "client/ui/core/MainWindowMessages.h"
#include "client/ui/core/OwnMarks.h"
#include "common/Md5.h"
#include "common/Numbers.h"
#include "common/Precision.h"
#include "common/PriceText.h"
#include "common/TextCodec.h"
#include "platform/MessageBox.h"
#include "platform/gui/DesktopKeys.h"
#include "plugins/desk/CBusinessPlatformDlg.h"
#include "plugins/desk/Desktra.h"
#include "plugins/pages/core/DeskChannel.h"
#include "widgets/CTreeCtrlEx.h"

#include <algorithm>
#include <cstdio>

namespace {

using common::gbk;
using enum ui::AccountResultMessage;

// The trade history lists the filled orders (kind 1 of the orders-by-date query).
constexpr int kHistoryKind = 1;

// The last price while its link is live, else nothing: no floating profit from a price that is
// not live.
std::string livePrice(const ui::BoardContract& contract) {
    return contract.stale ? std::string() : contract.quote.last;
}

}  // namespace

TradeDesk::TradeDesk(Frame frame)
    : frame_(std::move(frame)),
      // The links exist once the session has started: they are looked up at each send.
      commands_([&session = frame_.session](net::LinkType type, const std::string& text) {
          // With no registry yet, or no link of that name, the send reports failure instead of
          // going on.
          net::LinkRegistry* links = session.links();
          net::CNetwork* link =
              links != nullptr ? links->find(type, type == net::LinkType::Trade ? "TRADE" : "QUERY")
                               : nullptr;
          return link != nullptr && link->send(text);
      }),
      book_([this](const std::string& code) { return precisionOf(code); }),
      busy_(frame_.session.account()) {
    // The desk panel is created inside the frame's panel and is given the frame's window.
    desk_ = Dll_ShowBusinessPlatformDlg(frame_.panel, &frame_.window);
    // Order replies arrive as kOrderReply until a cancel moves the slot to another message.
    frame_.session.account().orderInfoSlot = kOrderReply;
    // A one-second tick drives the busy slot's time-out, the password wait, the re-asking of
    // stalled pages and the resync.
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
    // The desk starts with both cancel buttons disabled and the 全部 view lit.
    setOrderButtons(false, false, true);
}

TradeDesk::~TradeDesk() = default;

CBusinessPlatformDlg* TradeDesk::desk() const {
    // This is null when desk_ holds nothing or holds another type, so every caller checks it
    // before sending.
    return dynamic_cast<CBusinessPlatformDlg*>(desk_.data());
}

void TradeDesk::showFirstPage() {
    // The first top-level item's page is brought up before prepareOrder sends the side.
    if (CBusinessPlatformDlg* d = desk()) d->tree().setCurrentItem(d->tree().topLevelItem(0));
}

void TradeDesk::relayKey(const void* widget, int qtKey) {
    const auto code = static_cast<platform::WParam>(platform::desktopDeskKeyCode(qtKey));
    // Keys with no desk code map to 0 and are dropped. All keys are dropped while the panel is
    // gone.
    if (!desk_ || code == 0) return;
    platform::MessageRecord record;
    record.window = widget;
    record.message = platform::kKeyDownMessage;
    record.wParam = code;
    // The key is handed to the desk as a key-down record, for the desk's own pre-translation.
    Dll_BusPlaPreTranslateMessage(desk_.data(), &record);
}

std::vector<ChartOrderMark> TradeDesk::ownMarks(const std::string& code) const {
    const auto held = positions_.find(code);
    // A code with no position still gets its order marks, with no position row passed.
    if (held == positions_.end()) return ui::ownMarksOf(book_, code, nullptr);
    // The held position's row is priced at the live price only, so a stale quote yields no
    // floating profit.
    const auto row = ui::positionRow(held->second, livePriceOf(code), precisionOf(code));
    return ui::ownMarksOf(book_, code, &row);
}

void TradeDesk::ownOrdersChanged(const std::string& code) const {
    if (onOwnOrdersChanged) onOwnOrdersChanged(code);
}

void TradeDesk::prepareOrder(bool sell) {
    showFirstPage();
    // The side is sent as 1 for sell and 0 for buy.
    if (CBusinessPlatformDlg* d = desk()) d->send(desk::kOrderEntrySide, sell ? 1 : 0, 0);
}

void TradeDesk::setGeometry(const QRect& area) {
    if (desk_) desk_->setGeometry(area);
}

void TradeDesk::toDesk(unsigned message, const void* record) {
    if (CBusinessPlatformDlg* d = desk())
        d->send(message, reinterpret_cast<platform::WParam>(record), 0);
}

bool TradeDesk::refuse(const std::string& text) {
    log("refused", text);
    platform::messageBox(text);
    // It logs, shows the text and returns true in every case.
    return true;
}

void TradeDesk::log(std::string_view subject, std::string_view text) const {
    if (frame_.log) frame_.log(subject, text);
}

int TradeDesk::precisionOf(const std::string& code) const {
    std::size_t group = 0, row = 0;
    // The code's group is located and its product code gives the precision. A code on no board
    // defaults to 2 decimals.
    return frame_.groups.locate(code, group, row)
               ? common::precisionOf(frame_.groups.groups()[group].header.productCode)
               : 2;
}

std::string TradeDesk::lastPriceOf(const std::string& code) const {
    std::size_t group = 0, row = 0;
    // Unlike livePriceOf, this gives the last price even while the quote is stale. The order
    // ticket and the guard use it.
    return frame_.groups.locate(code, group, row)
               ? frame_.groups.groups()[group].contracts[row].quote.last
               : std::string();
}

std::string TradeDesk::livePriceOf(const std::string& code) const {
    std::size_t group = 0, row = 0;
    return frame_.groups.locate(code, group, row)
               ? livePrice(frame_.groups.groups()[group].contracts[row])
               : std::string();
}

void TradeDesk::setNotice(const std::string& text, common::ColorRef colour, bool linkOn) {
    headerNotice_ = text;
    headerColour_ = colour;
    headerLinkOn_ = linkOn;
    // The notice stays until an empty one replaces it. onSummary redraws the header only while no
    // notice is held.
    sendHeader();
}

// The header: the notice while there is one, else the account and its funds.
void TradeDesk::sendHeader() {
    DeskHeaderInfo header;
    header.headerColour = common::rgb(202, 224, 255);
    header.linkOn = 0;
    if (!headerNotice_.empty()) {
        // linkOn is set only for a notice; the account view always sends 0.
        header.linkOn = headerLinkOn_ ? 1 : 0;
        header.greeting = headerNotice_;
        header.greetingColour = headerColour_;
    } else {
        header.greeting = gbk("账户：") + frame_.account.user();
        // Funds and the day-trade count come from the last summary's texts. They are read as
        // leading numbers and shown with 2 and 0 decimals.
        header.funds = gbk("可用金额:") +
                       common::priceText(common::leadingNumber(availableFunds_), 2) + " " +
                       gbk("美元");
        header.third =
            gbk("美股T+0次数:") + common::priceText(common::leadingNumber(dayTrades_), 0);
    }
    toDesk(desk::kHeaderInfo, &header);
}

void TradeDesk::follow(const ui::BoardContract* contract, const net::ContractListHeader* header) {
    OrderEntryContract record;
    // If either pointer is null, a default-constructed record is sent in place of the contract's
    // fields.
    if (contract != nullptr && header != nullptr) {
        record = {contract->contract.name,
                  contract->contract.code,
                  header->secondCode,
                  header->thirdCode,
                  contract->contract.number,
                  "",
                  contract->quote.ask,
                  contract->quote.bid,
                  common::precisionOf(header->productCode),
                  contract->stale ? 1 : 0};
    }
    toDesk(desk::kOrderEntry, &record);
}

// 撤单 and 全部撤单 look as they act: a button that does nothing is drawn disabled.
void TradeDesk::setOrderButtons(bool cancelEnabled, bool cancelAllEnabled, bool allLit) {
    // The state is kept so later calls can change one button and pass the others through
    // unchanged.
    buttons_ = {cancelEnabled, cancelAllEnabled, allLit};
    // 全部 and 可撤 always get 1 first, and their second values are opposite, taken from allLit. So
    // one of the two is marked at any time.
    const PageButtonState states[] = {
        {gbk("撤单"), cancelEnabled ? 1 : 0, cancelEnabled ? 1 : 0},
        {gbk("全部撤单"), cancelAllEnabled ? 1 : 0, cancelAllEnabled ? 1 : 0},
        {gbk("全部"), 1, allLit ? 1 : 0},
        {gbk("可撤"), 1, allLit ? 0 : 1}};
    for (const PageButtonState& state : states) toDesk(desk::kOrdersButtons, &state);
}

// ---- Orders ----

void TradeDesk::submit(const OrderForm& form) {
    // stop tells the desk the order was not sent. For a non-empty text it also logs the text and
    // shows it in a box; the guard path passes an empty text because the guard has already spoken.
    const auto stop = [this](const std::string& text) {
        const PageNotice notSent{gbk("委托未发送"), common::rgb(216, 0, 15)};
        toDesk(desk::kOrderEntryDone, &notSent);
        if (!text.empty()) refuse(text);
    };
    // The link first, then a query or cancel that runs, then the order's own checks.
    if (const auto refusal = ui::tradeLinkRefusal(frame_.session.account().tradeState))
        return stop(*refusal);
    // The desk's own re-query after a reconnect does not hold orders up: its answers come on the
    // QUERY link, an order's on the TRADE link.
    if (!busy_.idle() && resync_.running() == ui::AccountResync::kNone)
        return stop(ui::BusySlot::busyText(busy_.kind()));
    std::size_t group = 0, row = 0;
    // A code on no board gives an empty name and an empty code on the ticket.
    const bool known = frame_.groups.locate(form.code, group, row);
    const std::string name =
        known ? frame_.groups.groups()[group].contracts[row].contract.name : "";
    // The client id is made first, so the pending row, the command and the log all carry the same
    // id.
    const std::string clientId = net::TradeCommands::newClientOrderId();
    const ui::OrderTicket ticket = ui::makeOrderTicket(
        {form.texts, known ? form.code : std::string()}, frame_.session.account().tradeState, name,
        lastPriceOf(form.code), frame_.clock.serverDateTime(), clientId);
    if (ticket.refusal) return stop(*ticket.refusal);
    if (!passesGuard(ticket, form.code, frame_.groups.groups()[group].header.productCode, name))
        return stop({});
    // Sending an order switches the desk to today's orders, with every order shown, so the new
    // pending row is in the list.
    pageMode_ = kTodaysOrdersMode;
    book_.setWorkingOnly(false);
    setOrderButtons(false, false, true);
    frame_.session.account().orderInfoSlot = kOrderReply;
    // The pending row enters the book before the send and is dropped again below if the send
    // fails.
    book_.addPending(ticket.kept);
    // form.texts[2] is the quantity, as the log line shows.
    const int sent = commands_.newOrder(form.code, ticket.price, form.texts[2], ticket.side,
                                        ticket.type, clientId);
    log("order", (sent == net::TradeCommands::kSent ? "sent " : "not sent (link down) ") +
                     clientId + " " + form.code + " side " + ticket.side + " type " + ticket.type +
                     " price " + ticket.price + " quantity " + form.texts[2]);
    if (sent != net::TradeCommands::kSent) {
        // Not sent: the trader is told, and nothing waits for a reply that will not come.
        book_.dropPending(clientId);
        return stop("交易服务器已断开！不能进行下单操作！");
    }
    // This id is remembered so its later answer can replace the sent notice in onOrderInfo.
    lastOrder_ = clientId;
    const PageNotice notice{gbk("委托已发送"), common::rgb(0, 0, 255)};
    toDesk(desk::kOrderEntryDone, &notice);
}

bool TradeDesk::passesGuard(const ui::OrderTicket& ticket, const std::string& code,
                            const std::string& product, const std::string& name) {
    // An accountMode of 1 marks a real account, and the guard limits are read for that mode.
    const bool real = frame_.account.accountMode() == 1;
    ui::GuardedOrder order;
    order.realAccount = real;
    order.contract = common::gbkToUtf8(name) + " (" + code + ")";
    order.buy = ticket.side == "B";
    // Only the type's first character is passed to the guard.
    order.type = ticket.type.front();
    order.lots = common::leadingInteger(ticket.kept.quantity);
    order.price = common::leadingNumber(ticket.price);
    order.last = common::leadingNumber(lastPriceOf(code));
    order.multiplier = ui::contractMultiplier(frame_.config, product);
    const ui::GuardVerdict verdict =
        ui::guardOrder(order, ui::OrderGuardLimits::read(frame_.config, real));
    switch (verdict.kind) {
        case ui::GuardVerdict::Pass:
            return true;
        case ui::GuardVerdict::Confirm:
            // Confirm asks with Cancel as the default button. Only OK lets the order go.
            return platform::messageBox(verdict.text,
                                        platform::BoxButtons::OkCancelDefaultCancel) ==
                   platform::kIdOk;
        case ui::GuardVerdict::Refuse:
            refuse(verdict.text);
            return false;
    }
    // This is reached only for a verdict kind outside the three cases.
    return false;
}

void TradeDesk::onOrderInfo(unsigned slot, const net::OrderInfoRecord& info) {
    log("answer", "client id " + info.cid + " order " + info.oid + " state " + info.st +
                      " filled " + info.fnum + " price " + info.ps +
                      (info.mg.empty() ? std::string() : " message " + common::gbkToUtf8(info.mg)));
    // The book returns the rows it changed, and orderRows draws those rows on the desk.
    const std::vector<ui::RowChange> changes = book_.applyOrderInfo(info);
    orderRows(changes);
    for (const ui::RowChange& change : changes)
        if (change.kind == ui::RowChange::Append) {
            // A new order is always in sight: one sent by mistake cannot hide below the fold.
            const PageRowUpdate show{kShowRow, change.row, 0, {}};
            toDesk(desk::kOrdersRows, &show);
        }
    if (!info.mg.empty()) {
        // The server's reason for a refused order or a failed cancel.
        const std::string reason = info.st == "Inactive" ? gbk("委托已作废：") + info.mg : info.mg;
        const PageNotice notice{reason, common::rgb(216, 0, 15)};
        toDesk(desk::kOrderEntryDone, &notice);
    } else if (!lastOrder_.empty() && info.cid == lastOrder_) {
        // The last order's answer replaces 委托已发送: the notice says what became of it.
        const std::string label = ui::OrderBook::stateLabelOfInfo(info.st);
        // A state with no label leaves the 委托已发送 notice in place.
        if (!label.empty()) {
            const PageNotice notice{gbk("委托") + label, info.st == "Inactive"
                                                             ? common::rgb(216, 0, 15)
                                                             : common::rgb(0, 0, 255)};
            toDesk(desk::kOrderEntryDone, &notice);
        }
    }
    if (slot == kCancelReply) {
        // The single cancel is answered: the slot goes back to order replies and is free.
        if (busy_.kind() == ui::BusySlot::kCancel) busy_.end();
        frame_.session.account().orderInfoSlot = kOrderReply;
    } else if (slot == kCancelAllReply && busy_.kind() == ui::BusySlot::kCancelAll) {
        busy_.progress();
        goOnCancelling(cancels_.answered());
    }
}

void TradeDesk::orderRows(const std::vector<ui::RowChange>& changes) {
    const bool removes = std::any_of(
        changes.begin(), changes.end(),
        [](const ui::RowChange& change) { return change.kind == ui::RowChange::Remove; });
    if (removes && changes.size() > 1) {
        // Each change numbers the rows as they stood when it was made, the book holds them as
        // they stand now: with a row removed among several changes the list is written anew.
        const PageRowUpdate clear{kDeleteAll, 0, 0, {}};
        toDesk(desk::kOrdersRows, &clear);
        std::vector<ui::RowChange> all;
        // Every row the book holds is re-sent as an append, in order, so the desk and the book
        // line up again.
        for (std::size_t r = 0; r < book_.rows().size(); ++r)
            all.push_back({ui::RowChange::Append, static_cast<int>(r)});
        orderRows(all);
        // The recursive call notifies only for a non-empty batch, so an emptied book is announced
        // here.
        if (all.empty()) ownOrdersChanged();
        return;
    }
    for (const ui::RowChange& change : changes) {
        if (change.kind == ui::RowChange::Remove) {
            const PageRowUpdate remove{kDeleteRow, change.row, 0, {}};
            toDesk(desk::kOrdersRows, &remove);
            continue;
        }
        // Cells are read from the book's current row, so the desk shows the latest state rather
        // than the state at the change.
        const ui::OrderRow& row = book_.rows()[static_cast<std::size_t>(change.row)];
        if (change.kind == ui::RowChange::Append) {
            const PageRowUpdate insert{kInsertRow, change.row, 0, {}};
            toDesk(desk::kOrdersRows, &insert);
        }
        for (std::size_t c = 0; c < row.size(); ++c) {
            const PageRowUpdate set{kSetCell, change.row, static_cast<int>(c), row[c]};
            toDesk(desk::kOrdersRows, &set);
        }
    }
    // Listeners are told once per non-empty batch, not once per row.
    if (!changes.empty()) ownOrdersChanged();
}

// The desk's rows are the book's, row for row: both are cleared together.
void TradeDesk::clearOrderRows() {
    book_.clear();
    const PageRowUpdate clear{kDeleteAll, 0, 0, {}};
    toDesk(desk::kOrdersRows, &clear);
    // The rows the book hands back after the clear are drawn at once, on the emptied list.
    orderRows(book_.restoreUndelivered());
    // Listeners are told even when nothing was restored, so they see the cleared list.
    ownOrdersChanged();
}

void TradeDesk::clearAccountLists() {
    clearOrderRows();
    positions_.clear();
    // With the map emptied, positionRows clears the desk's position list and notifies listeners.
    positionRows();
}

void TradeDesk::cancelSelected() {
    // The checks run in order: the link, then the selection, then the busy slot. An empty
    // selection returns without a message.
    if (frame_.session.account().tradeState != net::kLinkConnected)
        return void(refuse("交易服务器已断开！不能进行撤单操作！"));
    if (selectedOrder_.empty()) return;
    if (!busy_.begin(ui::BusySlot::kCancel))
        return void(refuse(ui::BusySlot::busyText(busy_.kind())));
    // Both cancel buttons stay disabled while the cancel runs; the lit view is kept.
    setOrderButtons(false, false, buttons_.allLit);
    // The answer comes as kCancelReply, and onOrderInfo uses it to end the busy slot.
    frame_.session.account().orderInfoSlot = kCancelReply;
    log("cancel", "order " + selectedOrder_);
    // A failed send undoes the busy slot and the reply slot before the refusal is shown.
    if (commands_.cancelOrder(selectedOrder_) != net::TradeCommands::kSent) {
        busy_.end();
        frame_.session.account().orderInfoSlot = kOrderReply;
        refuse("交易服务器已断开！不能进行撤单操作！");
    }
}

void TradeDesk::cancelAll(const std::string& rows) {
    if (frame_.session.account().tradeState != net::kLinkConnected)
        return void(refuse("交易服务器已断开！不能进行撤单操作！"));
    if (!busy_.begin(ui::BusySlot::kCancelAll))
        return void(refuse(ui::BusySlot::busyText(busy_.kind())));
    setOrderButtons(false, false, buttons_.allLit);
    // Each answer arrives as kCancelAllReply and moves the run on by one.
    frame_.session.account().orderInfoSlot = kCancelAllReply;
    // Only the orders still working are cancelled, by the id that ends each row.
    goOnCancelling(cancels_.start(ui::cancelAllIds(rows, book_)));
}

// Cancels go one at a time. cancels_ hands out the next id, and onOrderInfo calls back here with
// answered() for each reply.
void TradeDesk::goOnCancelling(ui::CancelAllRun::Next next) {
    // Idle sends nothing and leaves the busy slot as it is.
    if (next == ui::CancelAllRun::Next::Idle) return;
    if (next == ui::CancelAllRun::Next::Finished) {
        // Every cancel is answered: the desk's list is cleared (the next query fills it again).
        frame_.session.account().orderInfoSlot = kOrderReply;
        clearOrderRows();
        if (busy_.kind() == ui::BusySlot::kCancelAll) busy_.end();
        return;
    }
    const std::string& id = cancels_.sending();
    log("cancel", "order " + id + " (cancel all)");
    // A failed send stops the whole run, so the remaining ids are not tried.
    if (commands_.cancelOrder(id) != net::TradeCommands::kSent) {
        cancels_.stop();
        frame_.session.account().orderInfoSlot = kOrderReply;
        busy_.end();
        refuse("交易服务器已断开！不能进行撤单操作！");
    }
}

// ---- Queries ----

// A page of a paged query has been read: true while the query goes on (the next page asked, its
// time-out count reset, or a page due awaited), false when it has ended.
bool TradeDesk::goOnPaging(ui::PagedQuery& pages, std::size_t count, void (TradeDesk::*ask)()) {
    switch (pages.advance(count)) {
        case ui::PagedQuery::Next::Ask:
            busy_.progress();
            (this->*ask)();
            return true;
        case ui::PagedQuery::Next::Wait:
            return true;
        case ui::PagedQuery::Next::Done:
            return false;
    }
    return false;
}

void TradeDesk::askOrdersPage() {
    // The state and page come from orderQuery_, which also decides when a stalled page is asked
    // again.
    const ui::OrderListQuery::Request request = orderQuery_.asking();
    commands_.ordersByState(request.state, request.page);
}

void TradeDesk::askHistoryPage() {
    // History and today's trades share the kind and the date fields and differ only in their
    // paging object. The busy slot lets only one of them run.
    commands_.ordersByDate(kHistoryKind, historyStart_, historyEnd_, historyPages_.page());
}

void TradeDesk::askTradesPage() {
    commands_.ordersByDate(kHistoryKind, historyStart_, historyEnd_, tradePages_.page());
}

bool TradeDesk::queryConnected() {
    // Every user query is refused with a box while the QUERY link is down.
    if (frame_.session.account().queryState != net::kLinkConnected) {
        refuse("查询服务器已断开！不能进行查询操作！");
        return false;
    }
    // The link's first queries set the result slots themselves: nothing else may ask meanwhile.
    if (!ready_) {
        refuse(ui::BusySlot::busyText(ui::BusySlot::kInitialising));
        return false;
    }
    return true;
}

void TradeDesk::linkChanged(int link, int state) {
    // A new QUERY connection re-runs the link's first queries, so user queries wait until the
    // first order list sets ready_ again.
    if (link == net::kQueryLink && state == net::kLinkConnected) ready_ = false;
    if (link != net::kTradeLink && link != net::kQueryLink) return;
    if (state == net::kLinkConnected) {
        // A reconnect of either link asks for a resync and tries to start it at once.
        resync_.want();
        return resync();
    }
    // A drop of either link is reported to the resync.
    resync_.linkLost();
    if (link != net::kTradeLink) return;
    // Only a TRADE drop marks working orders as unknown. Their rows are redrawn and the trader is
    // warned.
    const std::vector<ui::RowChange> unknown = book_.markUnknown(true);
    if (unknown.empty()) return;
    orderRows(unknown);
    // This flag is remembered so the resync can later confirm that the states were updated.
    unknownNoticeShown_ = true;
    const PageNotice notice{gbk("交易连接中断，委托状态未知：重连后自动查询，请勿重复下单"),
                            common::rgb(216, 0, 15)};
    toDesk(desk::kOrderEntryDone, &notice);
}

// What happened while a link was down, on the desk without a click: today's orders, then the
// positions, then the funds. Orders sent and unanswered at a drop are settled by the orders.
void TradeDesk::resync() {
    const bool canQuery =
        frame_.session.account().queryState == net::kLinkConnected && ready_ && busy_.idle();
    switch (resync_.next(canQuery)) {
        case ui::AccountResync::kOrders:
            // The orders step reuses the 全部 query, with its slot and busy kind.
            queryOrders(ui::BusySlot::kAllOrders, kAllOrders);
            orderRows(book_.markUnknown(false));  // the query cleared the rows
            break;
        case ui::AccountResync::kPositions:
            queryPositions();
            break;
        case ui::AccountResync::kFunds:
            // Funds need no completion: the summary is asked for and the step is marked done at
            // once. The answer only moves the header.
            frame_.session.account().summarySlot = kFirstSummary;
            commands_.summary();
            resync_.done(ui::AccountResync::kFunds);
            break;
        case ui::AccountResync::kNone:
            break;
    }
}

void TradeDesk::resyncStepDone(ui::AccountResync::Step step) {
    // Only the step the resync is running counts. A user's own 全部 query finishing does nothing
    // here.
    if (resync_.running() != step) return;
    if (step == ui::AccountResync::kOrders) {
        // Orders still unknown after the fresh list are settled and redrawn. Any settled row
        // raises the red undelivered notice.
        const std::vector<ui::RowChange> settled = book_.settleUnknown();
        orderRows(settled);
        if (!settled.empty()) {
            const PageNotice notice{gbk("有委托未送达交易所（状态：未送达），请核对后再下单"),
                                    common::rgb(216, 0, 15)};
            toDesk(desk::kOrderEntryDone, &notice);
        } else if (unknownNoticeShown_) {
            const PageNotice notice{gbk("已重新查询，委托状态已更新"), common::rgb(0, 0, 255)};
            toDesk(desk::kOrderEntryDone, &notice);
        }
        unknownNoticeShown_ = false;
    }
    // The step is marked done, and the next step is tried straight away.
    resync_.done(step);
    resync();
}

void TradeDesk::queryOrders(int busyKind, unsigned slot) {
    if (!queryConnected()) return;
    if (!busy_.begin(busyKind)) return void(refuse(ui::BusySlot::busyText(busy_.kind())));
    // kAllOrders gives today's orders mode; every other kind here is the 可撤 view.
    pageMode_ = busyKind == ui::BusySlot::kAllOrders ? kTodaysOrdersMode : kCancellableMode;
    setOrderButtons(false, false, busyKind == ui::BusySlot::kAllOrders);
    clearOrderRows();
    // 可撤 shows the working orders only, whatever comes later: pushes, or a list after a
    // reconnect.
    book_.setWorkingOnly(pageMode_ == kCancellableMode);
    orderQuery_.start(busyKind == ui::BusySlot::kAllOrders
                          ? ui::OrderListQuery::Scope::All
                          : ui::OrderListQuery::Scope::Cancellable);
    // Pages come back as the given slot, kAllOrders or kCancellableOrders, which onOrderList tells
    // apart.
    frame_.session.account().orderListSlot = slot;
    askOrdersPage();
}

void TradeDesk::onOrderList(unsigned slot, const net::OrderListRecord* rows, std::size_t count) {
    // A null wParam arrives here as count 0, so the page is then empty.
    const std::vector<net::OrderListRecord> page(rows, rows + count);
    // Unknown orders are matched against this page before its rows are applied.
    book_.claimUnknown(page);
    orderRows(book_.applyOrderList(page));
    // The link's first order list marks the desk ready, ends the initialising slot and continues
    // the resync. It asks for no further pages.
    if (slot == kFirstOrderList) {
        ready_ = true;
        if (busy_.kind() == ui::BusySlot::kInitialising) busy_.end();
        return resync();
    }
    if (busy_.kind() != ui::BusySlot::kAllOrders && busy_.kind() != ui::BusySlot::kCancellable)
        return;  // a late page after a time-out: shown, asks nothing more
    // A non-empty 可撤 page enables 全部撤单 and unlights 全部.
    if (slot == kCancellableOrders && count > 0) setOrderButtons(false, true, false);
    std::vector<std::string> ids;
    // The page's ids let orderQuery_ decide whether another page is due.
    for (const net::OrderListRecord& order : page) ids.push_back(order.orderId());
    switch (orderQuery_.pageRead(ids)) {
        case ui::OrderListQuery::Next::Ask:
            busy_.progress();
            return askOrdersPage();
        case ui::OrderListQuery::Next::Wait:
            return;
        case ui::OrderListQuery::Next::Done:
            break;
    }
    // The last page ends the busy slot. If the resync asked for this list, unknown orders are then
    // settled.
    busy_.end();
    resyncStepDone(ui::AccountResync::kOrders);
}

void TradeDesk::queryPositions() {
    if (!queryConnected()) return;
    if (!busy_.begin(ui::BusySlot::kPositions))
        return void(refuse(ui::BusySlot::busyText(busy_.kind())));
    // The first reply of this query replaces the whole map; see onPosition.
    positionQueryOpen_ = true;
    frame_.session.account().positionSlot = kFirstPositions;
    commands_.position();
}

void TradeDesk::onPosition(const net::PositionRecord* position, bool fromQuery) {
    // Only the first query reply clears the map. Later replies and pushes update one entry each.
    if (fromQuery && positionQueryOpen_) {
        positions_.clear();  // a fresh list replaces the positions held
        positionQueryOpen_ = false;
    }
    if (position != nullptr) {
        // A zero quantity removes the code. For example, a push of quantity 0 drops that row.
        if (common::leadingInteger(position->quantity()) == 0)
            positions_.erase(position->code());
        else
            positions_[position->code()] = *position;
    } else if (busy_.kind() == ui::BusySlot::kPositions) {
        busy_.end();
        resyncStepDone(ui::AccountResync::kPositions);
    }
    // The whole list is redrawn for every record.
    positionRows();
}

void TradeDesk::positionRows() {
    // Rows are rebuilt in map order. positionCodes_ records each row's code so quoteMoved can find
    // its index.
    const PageRowUpdate clear{kDeleteAll, 0, 0, {}};
    toDesk(desk::kPositionRows, &clear);
    positionCodes_.clear();
    int r = 0;
    for (const auto& [code, position] : positions_) {
        const auto row = ui::positionRow(position, livePriceOf(code), precisionOf(code));
        const PageRowUpdate insert{kInsertRow, r, 0, {}};
        toDesk(desk::kPositionRows, &insert);
        for (std::size_t c = 0; c < row.size(); ++c) {
            const PageRowUpdate set{kSetCell, r, static_cast<int>(c), row[c]};
            toDesk(desk::kPositionRows, &set);
        }
        positionCodes_.push_back(code);
        ++r;
    }
    ownOrdersChanged();
}

void TradeDesk::quoteMoved(const ui::BoardContract& contract) {
    const market::QuoteRecord& quote = contract.quote;
    const auto held = positions_.find(quote.code);
    if (held == positions_.end()) return;
    const auto at = std::find(positionCodes_.begin(), positionCodes_.end(), quote.code);
    // Only codes that are both held and shown in the list are updated.
    if (at == positionCodes_.end()) return;
    const auto row = ui::positionRow(held->second, livePrice(contract), precisionOf(quote.code));
    // Only column 5 is rewritten on a quote move, at the row's index in positionCodes_.
    const PageRowUpdate set{kSetCell, static_cast<int>(at - positionCodes_.begin()), 5, row[5]};
    toDesk(desk::kPositionRows, &set);
    // Listeners are told the code alone, not the whole list.
    ownOrdersChanged(quote.code);  // the average cost line's floating profit
}

void TradeDesk::onSummary(const net::SummaryRecord& summary, bool funds) {
    // texts[3] and texts[5] are kept for the header, as the available funds and the day-trade
    // count.
    availableFunds_ = summary.texts[3];
    dayTrades_ = summary.texts[5];
    // The header is redrawn only while trading is connected and no notice covers it.
    if (frame_.session.account().tradeState == net::kLinkConnected && headerNotice_.empty())
        sendHeader();
    // Only the answer to a funds query writes the statement.
    if (!funds) return;
    const char* labels[] = {"净清算价值:", "当前初始保证金:", "当前维持保证金:", "当前可用资金:",
                            "当前剩余流动性资金:"};
    std::string text;
    char line[128];
    // Each line left-aligns the label in 25 columns and right-aligns the value in 12. snprintf
    // cuts anything past 127 bytes.
    std::snprintf(line, sizeof line, "%-25s%12s\n", gbk("币种:").c_str(), gbk("美元").c_str());
    text += line;
    for (int i = 0; i < 5; ++i) {
        std::snprintf(
            line, sizeof line, "%-25s%12s\n", gbk(labels[i]).c_str(),
            common::priceText(common::leadingNumber(summary.texts[static_cast<std::size_t>(i)]), 2)
                .c_str());
        text += line;
    }
    std::snprintf(line, sizeof line, "%-25s%12s\n", gbk("美股T+0次数:").c_str(),
                  common::priceText(common::leadingNumber(summary.texts[5]), 0).c_str());
    text += line;
    const RichTextRecord append{kAppendText, text, {}, 0, 0, 0};
    toDesk(desk::kQueryFundsText, &append);
    // One statement a query: a later summary (another answer, a push) only moves the header.
    frame_.session.account().summarySlot = kFirstSummary;
    if (busy_.kind() == ui::BusySlot::kFunds) busy_.end();
}

void TradeDesk::queryFunds() {
    if (!queryConnected()) return;
    if (!busy_.begin(ui::BusySlot::kFunds))
        return void(refuse(ui::BusySlot::busyText(busy_.kind())));
    const RichTextRecord clear{kClearText, {}, {}, 0, 0, 0};
    // The statement is cleared before asking, and the answer arrives as kFundsSummary.
    toDesk(desk::kQueryFundsText, &clear);
    frame_.session.account().summarySlot = kFundsSummary;
    commands_.summary();
}

void TradeDesk::queryHistory(const QueryRequest& request) {
    if (!queryConnected()) return;
    if (const auto problem =
            ui::historyDatesProblem(request.startDate, request.endDate, frame_.clock.today())) {
        const PageNotice notice{gbk(*problem), common::rgb(255, 0, 0)};
        toDesk(desk::kQueryHistoryNotice, &notice);
        return;
    }
    // An empty notice clears any earlier date problem.
    const PageNotice clearNotice{{}, common::rgb(0, 0, 255)};
    toDesk(desk::kQueryHistoryNotice, &clearNotice);
    if (!busy_.begin(ui::BusySlot::kHistory))
        return void(refuse(ui::BusySlot::busyText(busy_.kind())));
    const RichTextRecord clear{kClearText, {}, {}, 0, 0, 0};
    toDesk(desk::kQueryHistoryText, &clear);
    const RichTextRecord waiting{kAppendText, gbk("正在查询历史数据，请等待..."), {}, 0, 0, 0};
    toDesk(desk::kQueryHistoryText, &waiting);
    frame_.session.account().orderListSlot = kHistoryOrders;
    // Blanks and tabs are removed and the date is read as YYYYMMDD, so YYYYMMDD becomes
    // YYYY-MM-DD.
    const auto dashed = [](std::string d) {
        std::erase_if(d, [](char c) { return c == ' ' || c == '\t'; });
        return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
    };
    historyStart_ = dashed(request.startDate);
    historyEnd_ = dashed(request.endDate);
    // Paging restarts and the report empties, so ids seen in an earlier query count again.
    historyPages_.restart();
    history_.clear();
    askHistoryPage();
}

// A page of the trade history: each order seen for the first time becomes a report line; the
// next page is asked until the paging ends, and the report is then shown oldest first. A page
// that comes after the query timed out is still shown, and asks for nothing more.
void TradeDesk::onHistoryPage(const net::OrderListRecord* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const net::OrderListRecord& order = rows[i];
        // firstSight skips an order repeated on a later page, so each order makes a single line.
        if (historyPages_.firstSight(order.orderId()))
            history_.add(order, precisionOf(order.code()), book_.averagePrice(order));
    }
    // The page is late when the busy slot no longer holds the history query, for example after its
    // time-out.
    const bool late = busy_.kind() != ui::BusySlot::kHistory;
    if (!late && goOnPaging(historyPages_, count, &TradeDesk::askHistoryPage)) return;
    // The report replaces the waiting text only once paging has ended or the page is late.
    const RichTextRecord clear{kClearText, {}, {}, 0, 0, 0};
    toDesk(desk::kQueryHistoryText, &clear);
    const RichTextRecord append{kAppendText, history_.text(), {}, 0, 0, 0};
    toDesk(desk::kQueryHistoryText, &append);
    if (!late) busy_.end();
}

// Today's trades (刷新, and the 当日成交 node): today's filled orders page by page, each once.
void TradeDesk::queryTradeDetails() {
    if (!queryConnected()) return;
    if (!busy_.begin(ui::BusySlot::kTradeDetails))
        return void(refuse(ui::BusySlot::busyText(busy_.kind())));
    // The list is cleared and the row counter reset, because rows are inserted at tradeRows_.
    const PageRowUpdate clear{kDeleteAll, 0, 0, {}};
    toDesk(desk::kTradesRows, &clear);
    tradePages_.restart();
    tradeRows_ = 0;
    frame_.session.account().orderListSlot = kTradeDetails;
    const std::string day = frame_.clock.today();
    // today() is read as YYYYMMDD and sent, dashed, as both start and end.
    const std::string dashed = day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2);
    historyStart_ = historyEnd_ = dashed;
    askTradesPage();
}

void TradeDesk::onTradeDetailsPage(const net::OrderListRecord* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const net::OrderListRecord& order = rows[i];
        if (!tradePages_.firstSight(order.orderId())) continue;
        // An eight-character date is dashed; a date of any other length is shown as it is.
        const std::string date = order.date().size() == 8
                                     ? order.date().substr(0, 4) + "-" + order.date().substr(4, 2) +
                                           "-" + order.date().substr(6, 2)
                                     : order.date();
        // The cells are the time, name, code, side, average price, filled quantity and order id,
        // in that order.
        const std::array<std::string, 7> cells = {date + " " + order.time(),
                                                  order.name(),
                                                  order.code(),
                                                  ui::OrderBook::sideLabel(order.side()),
                                                  book_.averagePrice(order),
                                                  order.filled(),
                                                  order.orderId()};
        const PageRowUpdate insert{kInsertRow, tradeRows_, 0, {}};
        toDesk(desk::kTradesRows, &insert);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const PageRowUpdate set{kSetCell, tradeRows_, static_cast<int>(c), cells[c]};
            toDesk(desk::kTradesRows, &set);
        }
        ++tradeRows_;
    }
    // A page after the query timed out is shown and asks for nothing more.
    if (busy_.kind() != ui::BusySlot::kTradeDetails) return;
    // Rows are drawn as they come, so ending the paging only frees the busy slot.
    if (!goOnPaging(tradePages_, count, &TradeDesk::askTradesPage)) busy_.end();
}

// ---- Password ----

void TradeDesk::changePassword(const PasswordChange& change) {
    // Only an accountMode of 1 may change a password.
    if (frame_.account.accountMode() != 1) return void(refuse("请先开通帐户！"));
    if (frame_.session.account().queryState != net::kLinkConnected)
        return void(refuse("服务器已断开！"));
    // One change at a time: the digest kept is always the one the server confirmed.
    if (password_.waiting()) {
        const PageNotice changing{gbk(ui::PasswordChangeWait::kWaitingText), 0};
        toDesk(desk::kPasswordNotice, &changing);
        return;
    }
    // The session keeps only the password's digest: the current one is checked against it.
    const bool matches = common::md5hex(change.current) == frame_.account.passwordDigest();
    if (const auto problem =
            ui::passwordProblem(change.current, change.fresh, change.again, matches)) {
        const PageNotice notice{gbk(*problem), common::rgb(216, 0, 15)};
        toDesk(desk::kPasswordNotice, &notice);
        return;
    }
    // The waiting text is shown, and the new digest is held until the server answers. The account
    // takes it only on success.
    const PageNotice changing{gbk(ui::PasswordChangeWait::kWaitingText), 0};
    toDesk(desk::kPasswordNotice, &changing);
    password_.sent(common::md5hex(change.fresh));
    commands_.changePassword(change.current, change.fresh);
}

void TradeDesk::onPasswordResult(const std::string& result) {
    // The outcome says whether the password changed, gives the new digest and gives a text to
    // show.
    const ui::PasswordChangeWait::Outcome outcome = password_.answered(result);
    if (outcome.changed) {
        // The user name is kept and only the digest is replaced.
        frame_.account.setUser(frame_.account.user(), outcome.digest);
        // The links log in again after every drop: from now on with the new password.
        if (net::LinkRegistry* links = frame_.session.links())
            links->setPasswordDigest(outcome.digest);
    }
    // An outcome with no text shows nothing.
    if (outcome.text.empty()) return;
    const PageNotice notice{gbk(outcome.text),
                            outcome.changed ? common::rgb(0, 0, 255) : common::rgb(216, 0, 15)};
    toDesk(desk::kPasswordNotice, &notice);
}

// ---- The busy slot's time-out ----

// A paged query that waits for a page due asks for it again when none came.
void TradeDesk::askStalledPage() {
    // askAgain decides whether a page is overdue. Only the query holding the busy slot is asked
    // again.
    switch (busy_.kind()) {
        case ui::BusySlot::kAllOrders:
        case ui::BusySlot::kCancellable:
            if (orderQuery_.askAgain()) askOrdersPage();
            return;
        case ui::BusySlot::kHistory:
            if (historyPages_.askAgain()) askHistoryPage();
            return;
        case ui::BusySlot::kTradeDetails:
            if (tradePages_.askAgain()) askTradesPage();
            return;
        default:
            return;
    }
}

void TradeDesk::tick() {
    // A change that gets no reply within ten seconds is given up, so the next one may go.
    if (password_.tick()) {
        const PageNotice notice{gbk(ui::PasswordChangeWait::kTimedOutText),
                                common::rgb(216, 0, 15)};
        toDesk(desk::kPasswordNotice, &notice);
    }
    askStalledPage();
    // tick returns the kind that timed out, or kIdle.
    const int timedOut = busy_.tick();
    // A timed-out orders or positions query fails the step the resync is running, whichever task
    // started the query.
    if (timedOut == ui::BusySlot::kAllOrders || timedOut == ui::BusySlot::kPositions)
        resync_.failed(resync_.running());
    // The resync is tried every second, so a waiting step starts as soon as the link and the busy
    // slot allow.
    resync();
    if (timedOut == ui::BusySlot::kIdle) return;
    if (timedOut == ui::BusySlot::kCancelAll || timedOut == ui::BusySlot::kCancel) {
        cancels_.stop();  // a late reply sends no more cancels
        frame_.session.account().orderInfoSlot = kOrderReply;
    }
    // A history query that timed out clears its waiting text.
    if (timedOut == ui::BusySlot::kHistory) {
        const RichTextRecord clear{kClearText, {}, {}, 0, 0, 0};
        toDesk(desk::kQueryHistoryText, &clear);
    }
    const std::string text = ui::BusySlot::timeOutText(timedOut);
    if (!text.empty()) {
        // The timer is stopped around the box and started again afterwards, which also restarts
        // its one-second interval.
        timer_.stop();
        platform::messageBox(text);
        timer_.start();
    }
}

// ---- Messages ----

bool TradeDesk::onMessage(unsigned message, platform::WParam w, platform::LParam l) {
    // For string messages, wParam carries the address of a std::string, and text copies it.
    const auto text = [w] { return *reinterpret_cast<const std::string*>(w); };
    switch (message) {
        case desk::kOrderEntryEvent:
            submit(*reinterpret_cast<const OrderForm*>(w));
            return true;
        case desk::kOrdersCommand: {
            const auto& command = *reinterpret_cast<const desk::OrdersMessageText*>(w);
            // The button is told apart by its caption.
            switch (ui::ordersButtonOf(command.caption)) {
                case ui::OrdersButton::All:
                    queryOrders(ui::BusySlot::kAllOrders, kAllOrders);
                    break;
                case ui::OrdersButton::Cancellable:
                    queryOrders(ui::BusySlot::kCancellable, kCancellableOrders);
                    break;
                case ui::OrdersButton::Cancel:
                    cancelSelected();
                    break;
                case ui::OrdersButton::CancelAll:
                    cancelAll(command.rows);
                    break;
                case ui::OrdersButton::None:
                    break;  // no other button sends this message
            }
            return true;
        }
        case desk::kOrdersSelected: {
            const std::string row = text();
            // The id is the row text's last comma-separated field. A row with no comma selects
            // nothing.
            const std::size_t comma = row.rfind(',');
            selectedOrder_ = comma == std::string::npos ? std::string() : row.substr(comma + 1);
            // 撤单 acts on a working order chosen in the 可撤 list.
            setOrderButtons(pageMode_ == kCancellableMode && book_.isWorking(selectedOrder_),
                            buttons_.cancelAll, buttons_.allLit);
            return true;
        }
        case desk::kPositionCommand:
            queryPositions();
            return true;
        case desk::kDeskCommand:
            // Each text is compared to a caption; a missing callback does nothing.
            if (text() == gbk("隐藏") && frame_.hidePanel) frame_.hidePanel();
            if (text() == gbk("浮动") && frame_.floatPanel) frame_.floatPanel();
            return true;
        case desk::kTradesCommand:
            if (text() == gbk("刷新")) queryTradeDetails();
            return true;  // the other groupings are not offered
        case desk::kNodeSelected:
            // Today's trades are shown as soon as their page is, not only after "刷新".
            if (text() == gbk("当日成交") && busy_.idle() && ready_ &&
                frame_.session.account().queryState == net::kLinkConnected)
                queryTradeDetails();
            return true;
        case desk::kQueryTab:
            return true;  // the tab chosen needs no answer
        case desk::kQueryCommand: {
            const auto& request = *reinterpret_cast<const QueryRequest*>(w);
            if (request.command != gbk("查询")) return true;  // printing: handled by no one
            // A query date present leads to the funds statement; otherwise the history query runs.
            if (!request.queryDate.empty())
                queryFunds();
            else
                queryHistory(request);
            return true;
        }
        case desk::kPasswordChange:
            changePassword(*reinterpret_cast<const PasswordChange*>(w));
            return true;
        case kOrderReply:
        case kCancelReply:
        case kCancelAllReply:
            // All three reply slots go to onOrderInfo, which tells ordinary replies, a single
            // cancel and cancel-all apart by the slot.
            onOrderInfo(message, *reinterpret_cast<const net::OrderInfoRecord*>(w));
            return true;
        case kFirstOrderList:
        case kAllOrders:
        case kCancellableOrders:
            onOrderList(message, reinterpret_cast<const net::OrderListRecord*>(w),
                        w != 0 ? static_cast<std::size_t>(l) : 0);
            return true;
        case kTradeDetails:
            onTradeDetailsPage(reinterpret_cast<const net::OrderListRecord*>(w),
                               w != 0 ? static_cast<std::size_t>(l) : 0);
            return true;
        case kHistoryOrders:
            onHistoryPage(reinterpret_cast<const net::OrderListRecord*>(w),
                          w != 0 ? static_cast<std::size_t>(l) : 0);
            return true;
        case kFirstPositions:
            // Query replies and pushes share onPosition. Only query replies may replace the map.
            onPosition(reinterpret_cast<const net::PositionRecord*>(w), true);
            return true;
        case kPositionPush:
            onPosition(reinterpret_cast<const net::PositionRecord*>(w), false);
            return true;
        case kFirstSummary:
        case kSummaryPush:
            // First and pushed summaries only update the header; only kFundsSummary writes the
            // statement.
            onSummary(*reinterpret_cast<const net::SummaryRecord*>(w), false);
            return true;
        case kFundsSummary:
            onSummary(*reinterpret_cast<const net::SummaryRecord*>(w), true);
            return true;
        case kPasswordResult:
            onPasswordResult(text());
            return true;
        default:
            // Other messages are not handled here and are reported as such by returning false.
            return false;
    }
}
