#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sim {

struct Account {
    std::string user;    // GBK bytes as the client sends them
    std::string digest;  // md5hex of the password; the password itself is never stored
    bool real = false;
    double cash = 0;
    // When it was opened, in seconds since the epoch; for an account from before this was kept,
    // when the file was brought up to date.
    std::int64_t opened = 0;
};

struct OrderRow {
    std::string oid;
    std::string user;
    std::string cid;
    std::string code;
    std::string side;  // "B" or "S"
    std::string type;  // "M", "L" or "S"
    double price = 0;  // limit or stop price; the reference price for market orders
    int quantity = 0;
    int filled = 0;
    double averagePrice = 0;
    std::string state;
    std::string date;  // yyyymmdd
    std::string time;  // hh:mm:ss
    double fee = 0;
    std::int64_t sequence = 0;
};

struct PositionRow {
    std::string user;
    std::string code;
    int quantity = 0;  // negative when short
    double averagePrice = 0;
};

struct FillRow {
    std::string user;
    std::string oid;
    std::string code;
    std::string side;
    int quantity = 0;
    double price = 0;
    std::string date;
    std::string time;
};

// One ended minute of a product's main contract, as the bar history served or will serve it.
struct MinuteBarRow {
    std::string product;
    int date = 0;    // yyyymmdd
    int minute = 0;  // of the day
    double open = 0, high = 0, low = 0, close = 0;
    std::int64_t volume = 0;
};

// A contract's figures of the day so far, as the quotes report them.
struct DayFiguresRow {
    std::string code;
    int date = 0;  // yyyymmdd
    double open = 0, high = 0, low = 0, last = 0;
    std::int64_t volume = 0;
};

// A statement the database refused: a full or read-only disk, a locked or damaged file. The
// change it was part of is rolled back whole; the exchange goes on serving.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Accounts, orders, fills and positions, and the market's ended minutes and day figures, in one
// SQLite file, so that a restart loses nothing.
// Every statement binds its values; nothing from a client is ever spliced into SQL text.
class Store {
  public:
    // Throws StoreError when the file cannot be opened; every statement after that throws
    // StoreError when it fails.
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // One unit of change: everything written while it lives lands together or not at all (a
    // kill in between leaves none of it). Without commit() it rolls back. Not nested.
    class Transaction {
      public:
        explicit Transaction(Store& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

      private:
        Store& store_;
        bool done_ = false;
    };

    std::optional<Account> account(const std::string& user);
    void putAccount(const Account& account);
    // Lets go of the simulated accounts opened before `openedBefore` that never traded (no
    // orders, fills or positions) and still have `openingDigest` as their password, except the
    // users in `keep`; returns how many went.
    std::size_t pruneUntradedAccounts(std::int64_t openedBefore, const std::string& openingDigest,
                                      const std::set<std::string>& keep);

    void putOrder(const OrderRow& order);
    std::optional<OrderRow> order(const std::string& oid);
    std::vector<OrderRow> orders(const std::string& user);
    std::vector<OrderRow> ordersInState(const std::string& state);
    std::int64_t nextOrderSequence();

    std::vector<PositionRow> positions(const std::string& user);
    void putPosition(const PositionRow& position);

    void addFill(const FillRow& fill);
    std::vector<FillRow> fills(const std::string& user);

    // A product's stored minutes of a day, in the order of the day.
    std::vector<MinuteBarRow> minuteBars(const std::string& product, int date);
    void putMinuteBar(const MinuteBarRow& bar);
    std::optional<DayFiguresRow> dayFigures(const std::string& code, int date);
    void putDayFigures(const DayFiguresRow& figures);

    // While set, the file may not grow past its present size: changes that need room fail as on
    // a full disk.
    void holdSize(bool hold);

  private:
    class Statement;
    void execute(const char* sql);
    // Brings a file of an older layout up to this one.
    void migrate();
    // `column` is one of our own column names, never client text.
    std::vector<OrderRow> ordersWhere(const char* column, const std::string& value);

    sqlite3* db_ = nullptr;
};

}  // namespace sim
