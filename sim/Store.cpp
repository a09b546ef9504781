/*
 * Keeps accounts, orders, positions, fills, minute bars and day figures in one SQLite file through
 * a small statement wrapper that prepares, binds and finalises each query. The constructor opens
 * the file, runs the schema and then migrates older account tables. The schema only creates what
 * is missing, so reopening an existing file changes nothing. Every method prepares one statement,
 * binds its values in placeholder order and steps it. The put methods use INSERT OR REPLACE on the
 * table's primary key, so storing a row again overwrites it. Transaction brackets writes with
 * BEGIN IMMEDIATE and COMMIT and rolls back unless commit() ran.
 */
#include "sim/Store.h"

#include <sqlite3.h>

#include <ctime>

namespace sim {

// A prepared statement with positional parameters, finalised on scope exit.
class Store::Statement {
  public:
    // The length -1 makes SQLite read the SQL up to its terminating NUL. A failed prepare throws
    // from the constructor, so the destructor never runs for a statement that was not prepared.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Each bind takes the next 1-based parameter index, so a chain of binds must follow the order
    // of the ? marks exactly. SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be
    // gone before step().
    Statement& bind(const std::string& text) {
        sqlite3_bind_text(stmt_, ++index_, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(double value) {
        sqlite3_bind_double(stmt_, ++index_, value);
        return *this;
    }
    Statement& bind(std::int64_t value) {
        sqlite3_bind_int64(stmt_, ++index_, value);
        return *this;
    }
    // Routes int through the int64 overload so an int argument is not ambiguous between the double
    // and int64 overloads.
    Statement& bind(int value) { return bind(static_cast<std::int64_t>(value)); }

    // Returns true while a row is ready and false once the statement has run to its end. Any other
    // result becomes a StoreError, for example a full disk or a lock still held after the busy
    // timeout. Writes call it once and ignore the false.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
        return false;
    }
    // A NULL column comes back as an empty string. The byte count is passed so that GBK text is
    // copied whole without relying on its terminator.
    std::string text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? std::string(data,
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    // A NULL column reads as 0 in both numeric getters.
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    // Counts the parameters bound so far; a Statement is bound through once and never reset.
    int index_ = 0;
};

namespace {

// Runs as one script on every open. WAL journaling with synchronous NORMAL trades a little
// durability on power loss for fewer syncs. orders_by_user serves the per-user order list sorted
// by sequence. The two market tables are WITHOUT ROWID and keyed by product or code plus date, and
// minute for the bars.
constexpr const char* kSchema = R"(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS accounts(user TEXT PRIMARY KEY, digest TEXT NOT NULL, real INTEGER NOT NULL,
                                    cash REAL NOT NULL, opened INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS orders(oid TEXT PRIMARY KEY, user TEXT NOT NULL, cid TEXT, code TEXT, side TEXT,
                                  type TEXT, price REAL, quantity INTEGER, filled INTEGER, average REAL,
                                  state TEXT, date TEXT, time TEXT, fee REAL, sequence INTEGER);
CREATE INDEX IF NOT EXISTS orders_by_user ON orders(user, sequence);
CREATE TABLE IF NOT EXISTS positions(user TEXT NOT NULL, code TEXT NOT NULL, quantity INTEGER, average REAL,
                                     PRIMARY KEY(user, code));
CREATE TABLE IF NOT EXISTS fills(id INTEGER PRIMARY KEY AUTOINCREMENT, user TEXT, oid TEXT, code TEXT,
                                 side TEXT, quantity INTEGER, price REAL, date TEXT, time TEXT);
CREATE INDEX IF NOT EXISTS fills_by_user ON fills(user);
CREATE TABLE IF NOT EXISTS minute_bars(product TEXT NOT NULL, date INTEGER NOT NULL, minute INTEGER NOT NULL,
                                       open REAL, high REAL, low REAL, close REAL, volume INTEGER,
                                       PRIMARY KEY(product, date, minute)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS day_figures(code TEXT NOT NULL, date INTEGER NOT NULL, open REAL, high REAL,
                                       low REAL, last REAL, volume INTEGER, PRIMARY KEY(code, date))
                                       WITHOUT ROWID;
)";

// Reads the columns in kOrderColumns order, oid at 0 through sequence at 14, so the two must
// change together. The parameter is auto because Store::Statement is private and cannot be named
// from this namespace.
OrderRow orderFrom(const auto& s) {
    OrderRow o;
    o.oid = s.text(0);
    o.user = s.text(1);
    o.cid = s.text(2);
    o.code = s.text(3);
    o.side = s.text(4);
    o.type = s.text(5);
    o.price = s.real(6);
    o.quantity = static_cast<int>(s.integer(7));
    o.filled = static_cast<int>(s.integer(8));
    o.averagePrice = s.real(9);
    o.state = s.text(10);
    o.date = s.text(11);
    o.time = s.text(12);
    o.fee = s.real(13);
    o.sequence = s.integer(14);
    return o;
}

// Shared by putOrder, order and ordersWhere, so the inserted columns and the selected ones line up
// with orderFrom's indexes.
constexpr const char* kOrderColumns =
    "oid, user, cid, code, side, type, price, quantity, filled, average, state, date, time, fee, "
    "sequence";

}  // namespace

// sqlite3_open can return a handle even when it fails; the handle is null only when memory ran
// out. Either way it is closed before the throw. The 2000 ms busy timeout makes a statement wait
// for another connection's lock instead of failing at once. The schema must run before migrate,
// which queries the accounts table.
Store::Store(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 2000);
    execute(kSchema);
    migrate();
}

// Files from before accounts had an opening time get one: the time of the migration, so that no
// account is let go earlier than a day after it.
void Store::migrate() {
    // A file created from kSchema already has the column, so the migration only runs on files
    // whose accounts table is older.
    Statement has(db_, "SELECT COUNT(*) FROM pragma_table_info('accounts') WHERE name = 'opened'");
    has.step();
    if (has.integer(0) != 0) return;
    // Altering the table and stamping the rows in one transaction means a failure leaves the old
    // layout whole, and the next open tries again.
    Transaction change(*this);
    execute("ALTER TABLE accounts ADD COLUMN opened INTEGER NOT NULL DEFAULT 0");
    Statement stamp(db_, "UPDATE accounts SET opened = ?");
    // Every existing account gets the same stamp. If the column's default of 0 were left,
    // pruneUntradedAccounts would see these accounts as opened before any cutoff.
    stamp.bind(static_cast<std::int64_t>(std::time(nullptr))).step();
    change.commit();
}

Store::~Store() {
    sqlite3_close(db_);
}

// IMMEDIATE takes the write lock at once. A busy database therefore fails here, after the busy
// timeout, rather than partway through the writes.
Store::Transaction::Transaction(Store& store) : store_(store) {
    store_.execute("BEGIN IMMEDIATE");
}

// The ROLLBACK result is ignored because a destructor must not throw. It often runs while a
// StoreError is already unwinding the stack.
Store::Transaction::~Transaction() {
    if (done_) return;
    sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// done_ is set only after COMMIT succeeds, so a failed COMMIT still rolls back in the destructor.
void Store::Transaction::commit() {
    store_.execute("COMMIT");
    done_ = true;
}

// sqlite3_exec runs every statement in the text. Its error message is allocated by SQLite, so it
// is copied before being freed and only then thrown.
void Store::execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown";
        sqlite3_free(error);
        throw StoreError("sqlite: " + message);
    }
}

std::optional<Account> Store::account(const std::string& user) {
    Statement s(db_, "SELECT user, digest, real, cash, opened FROM accounts WHERE user = ?");
    s.bind(user);
    if (!s.step()) return std::nullopt;
    // real is stored as 0 or 1 and read back as a bool.
    return Account{s.text(0), s.text(1), s.integer(2) != 0, s.real(3), s.integer(4)};
}

void Store::putAccount(const Account& a) {
    Statement s(db_,
                "INSERT OR REPLACE INTO accounts(user, digest, real, cash, opened) VALUES(?, ?, ?, "
                "?, ?)");
    // Replacing on the user key rewrites all five columns, so opened must carry the account's
    // original value when an existing account is updated.
    s.bind(a.user).bind(a.digest).bind(a.real ? 1 : 0).bind(a.cash).bind(a.opened).step();
}

std::size_t Store::pruneUntradedAccounts(std::int64_t openedBefore,
                                         const std::string& openingDigest,
                                         const std::set<std::string>& keep) {
    // The select and the deletes run in one transaction, so no account can start trading between
    // being chosen and being deleted.
    Transaction change(*this);
    std::vector<std::string> idle;
    {
        // Only simulated accounts older than the cutoff that still have the opening password
        // qualify. They must also have no order, fill or position row of any kind.
        Statement s(db_,
                    "SELECT user FROM accounts a WHERE real = 0 AND opened < ? AND digest = ? "
                    "AND NOT EXISTS(SELECT 1 FROM orders WHERE orders.user = a.user) "
                    "AND NOT EXISTS(SELECT 1 FROM fills WHERE fills.user = a.user) "
                    "AND NOT EXISTS(SELECT 1 FROM positions WHERE positions.user = a.user)");
        s.bind(openedBefore).bind(openingDigest);
        // Users are collected first and deleted only after the select is finalised at the closing
        // brace, so the deletes never run while rows of the same table are being stepped.
        while (s.step())
            if (!keep.contains(s.text(0))) idle.push_back(s.text(0));
    }
    for (const std::string& user : idle) {
        Statement s(db_, "DELETE FROM accounts WHERE user = ?");
        s.bind(user).step();
    }
    change.commit();
    // Counts only the deleted users. For example, four matching users, one of them in keep, return
    // 3.
    return idle.size();
}

void Store::putOrder(const OrderRow& o) {
    Statement s(db_, (std::string("INSERT OR REPLACE INTO orders(") + kOrderColumns +
                      ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .c_str());
    // Fifteen placeholders, filled in kOrderColumns order.
    s.bind(o.oid)
        .bind(o.user)
        .bind(o.cid)
        .bind(o.code)
        .bind(o.side)
        .bind(o.type)
        .bind(o.price)
        .bind(o.quantity);
    // The second chain goes on from parameter 9, because index_ keeps counting across the two
    // statements.
    s.bind(o.filled)
        .bind(o.averagePrice)
        .bind(o.state)
        .bind(o.date)
        .bind(o.time)
        .bind(o.fee)
        .bind(o.sequence)
        .step();
}

std::optional<OrderRow> Store::order(const std::string& oid) {
    Statement s(db_,
                (std::string("SELECT ") + kOrderColumns + " FROM orders WHERE oid = ?").c_str());
    s.bind(oid);
    if (!s.step()) return std::nullopt;
    return orderFrom(s);
}

// Rows come back in sequence order, the order the orders were entered; an unmatched value gives an
// empty vector.
std::vector<OrderRow> Store::ordersWhere(const char* column, const std::string& value) {
    Statement s(db_, (std::string("SELECT ") + kOrderColumns + " FROM orders WHERE " + column +
                      " = ? ORDER BY sequence")
                         .c_str());
    s.bind(value);
    std::vector<OrderRow> rows;
    while (s.step()) rows.push_back(orderFrom(s));
    return rows;
}

std::vector<OrderRow> Store::orders(const std::string& user) {
    return ordersWhere("user", user);
}

std::vector<OrderRow> Store::ordersInState(const std::string& state) {
    return ordersWhere("state", state);
}

std::int64_t Store::nextOrderSequence() {
    // COALESCE makes the first number 1 on an empty table. The number stays unique only if the
    // order is stored in the same write transaction that read it. Refused orders are stored too,
    // so they also use up numbers.
    Statement s(db_, "SELECT COALESCE(MAX(sequence), 0) + 1 FROM orders");
    s.step();
    return s.integer(0);
}

std::vector<PositionRow> Store::positions(const std::string& user) {
    // Flat positions stay in the table with quantity 0 but are left out here; the rest are sorted
    // by code.
    Statement s(db_,
                "SELECT user, code, quantity, average FROM positions WHERE user = ? AND quantity "
                "<> 0 ORDER BY code");
    s.bind(user);
    std::vector<PositionRow> rows;
    while (s.step())
        rows.push_back({s.text(0), s.text(1), static_cast<int>(s.integer(2)), s.real(3)});
    return rows;
}

void Store::putPosition(const PositionRow& p) {
    Statement s(
        db_, "INSERT OR REPLACE INTO positions(user, code, quantity, average) VALUES(?, ?, ?, ?)");
    s.bind(p.user).bind(p.code).bind(p.quantity).bind(p.averagePrice).step();
}

void Store::addFill(const FillRow& f) {
    // The AUTOINCREMENT id records insertion order, which fills() sorts by.
    Statement s(db_,
                "INSERT INTO fills(user, oid, code, side, quantity, price, date, time) VALUES(?, "
                "?, ?, ?, ?, ?, ?, ?)");
    s.bind(f.user)
        .bind(f.oid)
        .bind(f.code)
        .bind(f.side)
        .bind(f.quantity)
        .bind(f.price)
        .bind(f.date)
        .bind(f.time)
        .step();
}

std::vector<FillRow> Store::fills(const std::string& user) {
    Statement s(db_,
                "SELECT user, oid, code, side, quantity, price, date, time FROM fills WHERE user = "
                "? ORDER BY id");
    s.bind(user);
    std::vector<FillRow> rows;
    while (s.step())
        rows.push_back({s.text(0), s.text(1), s.text(2), s.text(3), static_cast<int>(s.integer(4)),
                        s.real(5), s.text(6), s.text(7)});
    return rows;
}

std::vector<MinuteBarRow> Store::minuteBars(const std::string& product, int date) {
    // The product and date in each row come from the arguments, not from the query.
    Statement s(db_,
                "SELECT minute, open, high, low, close, volume FROM minute_bars WHERE product = ? "
                "AND date = ? ORDER BY minute");
    s.bind(product).bind(date);
    std::vector<MinuteBarRow> rows;
    while (s.step())
        rows.push_back({product, date, static_cast<int>(s.integer(0)), s.real(1), s.real(2),
                        s.real(3), s.real(4), s.integer(5)});
    return rows;
}

void Store::putMinuteBar(const MinuteBarRow& b) {
    Statement s(db_,
                "INSERT OR REPLACE INTO minute_bars(product, date, minute, open, high, low, close, "
                "volume) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(b.product)
        .bind(b.date)
        .bind(b.minute)
        .bind(b.open)
        .bind(b.high)
        .bind(b.low)
        .bind(b.close)
        .bind(b.volume)
        .step();
}

std::optional<DayFiguresRow> Store::dayFigures(const std::string& code, int date) {
    Statement s(
        db_, "SELECT open, high, low, last, volume FROM day_figures WHERE code = ? AND date = ?");
    s.bind(code).bind(date);
    if (!s.step()) return std::nullopt;
    // The code and date are echoed from the arguments; an absent row gives nullopt.
    return DayFiguresRow{code, date, s.real(0), s.real(1), s.real(2), s.real(3), s.integer(4)};
}

void Store::putDayFigures(const DayFiguresRow& f) {
    Statement s(db_,
                "INSERT OR REPLACE INTO day_figures(code, date, open, high, low, last, volume) "
                "VALUES(?, ?, ?, ?, ?, ?, ?)");
    s.bind(f.code)
        .bind(f.date)
        .bind(f.open)
        .bind(f.high)
        .bind(f.low)
        .bind(f.last)
        .bind(f.volume)
        .step();
}

void Store::holdSize(bool hold) {
    const std::string pages = hold ? std::to_string([&] {
        Statement s(db_, "PRAGMA page_count");
        s.step();
        return s.integer(0);
    }())
                                   : std::string("4294967294");
    Statement s(db_, ("PRAGMA max_page_count = " + pages).c_str());
    s.step();
}

}  // namespace sim
