#pragma once

#include "client/market/MarketClock.h"
#include "client/net/AccountState.h"
#include "client/net/SessionInfo.h"
#include "client/net/TradeCommands.h"
#include "client/net/TradeGrammar.h"
#include "client/ui/core/AccountResync.h"
#include "client/ui/core/BoardGroups.h"
#include "client/ui/core/BusySlot.h"
#include "client/ui/core/CancelAllRun.h"
#include "client/ui/core/ClientSession.h"
#include "client/ui/core/HistoryReport.h"
#include "client/ui/core/OrderBook.h"
#include "client/ui/core/OrderGuard.h"
#include "client/ui/core/OrderListQuery.h"
#include "client/ui/core/PagedQuery.h"
#include "client/ui/core/PasswordChangeWait.h"
#include "client/ui/core/TradeRules.h"
#include "platform/gui/MsgWindow.h"
#include "plugins/candles/core/ChartRecords.h"
#include "plugins/pages/core/DeskRecords.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class CBusinessPlatformDlg;
class QWidget;

// The trading side of the main window: the desk in the trade panel, orders (submission, states,
// cancel, cancel-all), today's orders, positions with their floating profit, the account line,
// the queries of the desk's buttons and the password change. It takes the desk's messages and
// the TRADE and QUERY workers' results; the desk only shows.
class TradeDesk {
  public:
    struct Frame {
        platform::MsgWindow& window;  // the main window: the desk's host and the workers' sink
        QWidget* panel;               // the trade panel the desk fills
        const ui::BoardGroups& groups;
        ui::ClientSession& session;
        net::SessionInfo& account;
        const market::MarketClock& clock;  // server time of orders, the local date of queries
        const platform::Profile& config;   // the order guard's limits
        std::function<void()> hidePanel;   // the desk's "隐藏"
        std::function<void()> floatPanel;  // the desk's "浮动" (again: dock)
        // The program's log: orders and cancels sent, the exchange's answers, refusals (UTF-8).
        std::function<void(std::string_view subject, std::string_view text)> log;
    };

    explicit TradeDesk(Frame frame);
    ~TradeDesk();
    TradeDesk(const TradeDesk&) = delete;
    TradeDesk& operator=(const TradeDesk&) = delete;

    // A message of the desk or of the account links' workers; false for any other.
    bool onMessage(unsigned message, platform::WParam w, platform::LParam l);
    // The board's selection: the order form follows the contract (with its live ask and bid).
    void follow(const ui::BoardContract* contract, const net::ContractListHeader* header);
    // A quote moved: positions of that contract show their new floating profit ("---" while its
    // link is down: no profit from a price that is not live).
    void quoteMoved(const ui::BoardContract& contract);
    void setGeometry(const QRect& area);
    // The desk's first page (交易), as when the panel is shown again.
    void showFirstPage();
    // A key pressed in the trade panel, handed to the desk before the focused widget has it
    // (F1 to F5 choose the desk's first five pages while its function tree has the focus).
    void relayKey(const void* widget, int qtKey);
    // The trader's own orders, fills and position of a contract as its charts show them, and the
    // call made whenever any of them changes: with the contract's code when only its position's
    // profit moved, empty when any contract's may have changed.
    std::vector<ChartOrderMark> ownMarks(const std::string& code) const;
    std::function<void(const std::string& code)> onOwnOrdersChanged;
    // The order form on the desk's first page, set to buy or sell, the caret in its quantity.
    void prepareOrder(bool sell);
    // The header's notice (GBK); `linkOn` sets the header's flag (the account-opening notice).
    void setNotice(const std::string& text, common::ColorRef colour, bool linkOn = false);
    // The QUERY link is lost or forced out: the desk's order and position lists are cleared.
    void clearAccountLists();
    // A link's state changed: a QUERY link that connects again runs its first queries again.
    void linkChanged(int link, int state);
    // The first order list after the QUERY link connected has arrived: queries may run.
    bool ready() const { return ready_; }

    // The time-outs and re-asks count ticks of the desk's timer, one a second; tests may make a
    // tick shorter so that a time-out does not cost seconds of wall time.
    void setTickLength(std::chrono::milliseconds length) { timer_.setInterval(length); }

    // For tests and tools.
    CBusinessPlatformDlg* desk() const;
    const ui::OrderBook& orders() const { return book_; }
    const ui::BusySlot& busy() const { return busy_; }
    std::size_t positionCount() const { return positions_.size(); }

  private:
    void submit(const OrderForm& form);
    // The order guard's word on a ticket: true when it may be sent (asked and confirmed, or
    // within the limits).
    bool passesGuard(const ui::OrderTicket& ticket, const std::string& code,
                     const std::string& product, const std::string& name);
    void cancelSelected();
    void cancelAll(const std::string& rows);
    void goOnCancelling(ui::CancelAllRun::Next next);
    void onOrderInfo(unsigned slot, const net::OrderInfoRecord& info);
    void onOrderList(unsigned slot, const net::OrderListRecord* rows, std::size_t count);
    void onPosition(const net::PositionRecord* position, bool fromQuery);
    void onSummary(const net::SummaryRecord& summary, bool funds);
    void queryOrders(int busyKind, unsigned slot);
    void queryPositions();
    void queryFunds();
    void queryHistory(const QueryRequest& request);
    void onHistoryPage(const net::OrderListRecord* rows, std::size_t count);
    void queryTradeDetails();
    void onTradeDetailsPage(const net::OrderListRecord* rows, std::size_t count);
    void changePassword(const PasswordChange& change);
    void onPasswordResult(const std::string& result);
    void tick();
    void askStalledPage();
    bool goOnPaging(ui::PagedQuery& pages, std::size_t count, void (TradeDesk::*ask)());
    // Starts the re-query's next step when the query slot is free.
    void resync();
    void resyncStepDone(ui::AccountResync::Step step);
    void askOrdersPage();
    void askHistoryPage();
    void askTradesPage();

    void toDesk(unsigned message, const void* record);
    void orderRows(const std::vector<ui::RowChange>& changes);
    void ownOrdersChanged(const std::string& code = {}) const;
    void log(std::string_view subject, std::string_view text) const;
    void clearOrderRows();
    void positionRows();
    void setOrderButtons(bool cancelEnabled, bool cancelAllEnabled, bool allLit);
    void sendHeader();
    bool refuse(const std::string& text);  // shows the text; true
    bool queryConnected();
    int precisionOf(const std::string& code) const;
    std::string lastPriceOf(const std::string& code) const;
    std::string livePriceOf(const std::string& code) const;

    Frame frame_;
    net::TradeCommands commands_;
    QPointer<QWidget> desk_;
    ui::OrderBook book_;
    ui::BusySlot busy_;
    QTimer timer_;
    // Which list the order flows fill: today's orders (全部, and after an order) or the
    // cancellable ones (可撤), where a chosen working order may be cancelled.
    enum PageMode { kCancellableMode = 1, kTodaysOrdersMode = 2 };
    PageMode pageMode_ = kTodaysOrdersMode;
    struct OrderButtons {
        bool cancel = false;
        bool cancelAll = false;
        bool allLit = true;
    } buttons_;
    std::string selectedOrder_;  // order id of the row chosen on the desk
    std::string lastOrder_;      // client id of the last order sent: the form's notice tells of it
    ui::CancelAllRun cancels_;
    std::map<std::string, net::PositionRecord> positions_;  // by code, in code order
    std::vector<std::string> positionCodes_;                // the desk's rows, in order
    bool positionQueryOpen_ = false;
    ui::OrderListQuery orderQuery_;
    std::string availableFunds_ = "0";
    std::string dayTrades_ = "0";
    ui::PasswordChangeWait password_;
    // The trade history being paged: its dates, pages and report.
    std::string historyStart_, historyEnd_;
    ui::PagedQuery historyPages_;
    ui::HistoryReport history_;
    ui::PagedQuery tradePages_;
    int tradeRows_ = 0;
    bool ready_ = false;
    ui::AccountResync resync_;
    bool unknownNoticeShown_ = false;  // the form says orders are of unknown state
    std::string headerNotice_;
    common::ColorRef headerColour_ = 0;
    bool headerLinkOn_ = false;
};
