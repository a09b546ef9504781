#include "sim/Exchange.h"

#include "client/net/TextSplit.h"
#include "common/Md5.h"
#include "common/TextCodec.h"
#include "sim/AcceptBackOff.h"
#include "sim/CommandScan.h"
#include "sim/HttpService.h"
#include "sim/MarketModel.h"
#include "sim/SoapServers.h"
#include "sim/Store.h"
#include "sim/TradingDesk.h"

#include <openssl/rand.h>
#include <asio.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <future>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace sim {

using asio::ip::tcp;
using common::gbk;
using common::md5hex;

namespace {

constexpr std::size_t kMaxInbox = 64 * 1024;
constexpr std::size_t kMaxUserName = 64;  // bytes; the login window takes 32 characters
constexpr std::size_t kMaxOutbox = 64u << 20;
constexpr auto kMarketTick = std::chrono::milliseconds(10);
// The reason a login is refused with when the store cannot take a new account (a full disk).
constexpr const char* kCannotOpenAccount = "交易所暂时无法开户，请稍后再登录";
// Connections one port keeps at most; more are refused (and said so in the log).
constexpr std::size_t kMaxConnectionsPerPort = 512;

const std::array<std::string_view, 8> kCommands = {
    "login@",           "neworder@",      "cancleorder@",  "querystateorders@",
    "querydateorders@", "queryposition@", "querysummary@", "editpwd@"};

void log(const std::string& text) {
    std::fprintf(stderr, "demo_exchange: %s\n", text.c_str());
}

std::string frame(const std::string& body) {
    return "^^" + std::to_string(body.size()) + "~~" + body;
}

std::string field(std::string_view text, std::string_view key) {
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return {};
    const size_t start = at + key.size();
    const size_t end = text.find('#', start);
    return std::string(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// An order's client order id and a cancel's order id run to the end of the client's write, with
// nothing after them: a read that ends there may have cut them, so only the next command or a
// quiet link ends these commands.
bool openEnded(std::string_view command) {
    return command.starts_with("neworder@") || command.starts_with("cancleorder@");
}

// Any other command is complete once its text ends in its terminator.
bool complete(std::string_view command) {
    if (command.starts_with("login@")) return command.ends_with("#@");
    return command.ends_with("#") || command == "queryposition@" || command == "querysummary@";
}

std::string localNow(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

}  // namespace

struct Entry {
    std::string name;
    int type;
    std::string key;
    std::size_t group = 0;     // market entries
    std::size_t contract = 0;  // depth entries
};

struct Session {
    std::string user;
    std::string digest;
    std::string mark;
    std::string code;
    std::string loginRange = "1";
    std::vector<Entry> entries;
    std::chrono::steady_clock::time_point opened = std::chrono::steady_clock::now();
};

struct Connection : std::enable_shared_from_this<Connection> {
    explicit Connection(tcp::socket s, int k) : socket(std::move(s)), kind(k) {}
    tcp::socket socket;
    int kind;
    std::chrono::steady_clock::time_point accepted = std::chrono::steady_clock::now();
    bool requested = false;                           // a whole command came
    asio::steady_timer idle{socket.get_executor()};   // a login connection's wait for it
    asio::steady_timer quiet{socket.get_executor()};  // ends an open-ended command
    std::uint64_t quietRound = 0;                     // bumped by every read
    bool quietReal = false;  // the login kind the open-ended command came under
    std::array<char, 16384> buffer{};
    std::string inbox;
    CommandScan commands{kCommands};
    std::string outbox;
    std::string writing;
    bool closed = false;
    std::shared_ptr<Session> session;
    const Entry* entry = nullptr;
    std::uint16_t port = 0;  // the exchange's port it came in on
};

struct Exchange::Impl {
    ExchangeOptions options;
    asio::io_context io;
    Store store;
    Store marketStore;  // the market's own connection: its minutes are kept from any thread
    MarketModel market;
    TradingDesk desk;
    std::mt19937_64 random;
    // A listening port: its acceptor, the kind of link it serves, and the pause after its
    // accepts ran out of descriptors (made with the port: nothing is allocated in that state).
    struct Listener {
        Listener(asio::io_context& io, int k, bool r, std::uint16_t p)
            : acceptor(io), pause(io), kind(k), real(r), port(p) {}
        tcp::acceptor acceptor;
        asio::steady_timer pause;
        AcceptBackOff backOff;
        int kind;
        bool real;
        std::uint16_t port;
    };
    std::vector<std::unique_ptr<Listener>> listeners;
    tcp::acceptor control{io};  // listens until the ControlPort takes it over
    std::unique_ptr<HttpService> http;
    ServiceFaults soapFaults;
    ServiceFaults httpFaults;
    std::unique_ptr<SoapServers> soap;
    asio::steady_timer marketTimer{io};
    asio::steady_timer stallTimer{io};
    std::set<std::shared_ptr<Connection>> connections;
    // Each user's sessions, oldest first; a session held here alone has no link.
    std::map<std::string, std::vector<std::shared_ptr<Session>>> sessionsByUser;
    asio::steady_timer sessionSweep{io};
    asio::steady_timer accountPrune{io};
    std::map<std::string, std::shared_ptr<Connection>> tradeByUser;
    double pendingSteps = 0;
    bool failLinkLogins = false;
    int loginDrops = 0;  // login requests still to be answered with a reset
    int repeatedPage = 0;
    std::chrono::steady_clock::time_point refuseUntil{};
    bool stalled = false;
    std::thread thread;

    explicit Impl(ExchangeOptions o)
        : options(std::move(o)),
          store(options.database),
          marketStore(options.database),
          market(options.seed, options.everyDayTrades, options.quoteRate, options.marketClock,
                 &marketStore),
          desk(store, market,
               {[] { return localNow("%Y%m%d"); }, [] { return localNow("%H:%M:%S"); }},
               options.orderPageSize),
          random(options.seed ^ 0x5eed) {
        seedRealAccount();
        pruneUntradedAccounts();
        desk.onStoreFailure([](const std::string& error) {
            log("the store refused a change, rolled back: " + error);
        });
        if (options.portBase == ExchangeOptions::kAutoPortBase)
            listenOnAFreeBase();
        else
            listenOnEveryPort();
        for (auto& listener : listeners) accept(*listener);
        scheduleMarket();
        scheduleSessionSweep();
        scheduleAccountPrune();
        thread = std::thread([this] { io.run(); });
    }

    ~Impl() {
        asio::post(io, [this] {
            for (auto& listener : listeners) {
                listener->acceptor.close();
                listener->pause.cancel();
            }
            accountPrune.cancel();
            asio::error_code ignored;
            control.close(ignored);
            for (const auto& c : connections) closeQuietly(*c);
            http.reset();
            io.stop();
        });
        thread.join();
    }

    void seedRealAccount() {
        if (store.account(options.realUser)) return;
        store.putAccount(
            {options.realUser, md5hex(options.realPassword), true, TradingDesk::kStartingCash});
    }

    // Every name that logs in with the opening password gets an account: those that never
    // traded are let go a day on (the same name opens a new one at its next login), so that a
    // flood of names does not stay in the store for good. Users logged in now stay.
    void pruneUntradedAccounts() {
        std::set<std::string> keep;
        for (const auto& [user, sessions] : sessionsByUser)
            if (!sessions.empty()) keep.insert(user);
        const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr)) -
                                    static_cast<std::int64_t>(options.untradedAccountLife.count());
        try {
            const std::size_t gone =
                store.pruneUntradedAccounts(before, md5hex(options.simulatedPassword), keep);
            if (gone > 0)
                log("let go of " + std::to_string(gone) + " simulated accounts that never traded");
        } catch (const StoreError& error) {
            log("could not let go of untraded accounts: " + std::string(error.what()));
        }
    }

    void scheduleAccountPrune() {
        accountPrune.expires_after(options.accountPruneInterval);
        accountPrune.async_wait([this](const asio::error_code& error) {
            if (error) return;
            pruneUntradedAccounts();
            scheduleAccountPrune();
        });
    }

    // Marks and keys are secrets of the session: drawn from the system's cryptographic source,
    // whatever seed the market runs on.
    static std::string randomHex(int bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
        if (RAND_bytes(raw.data(), bytes) != 1) throw std::runtime_error("no random source");
        std::string text;
        for (const unsigned char b : raw) {
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
        return text;
    }

    // Throws when a port cannot be listened on; what listens already stays.
    void listenOnEveryPort() {
        listen(options.loginSimulatedPort(), LoginLink, false);
        listen(options.loginRealPort(), LoginLink, true);
        listen(options.marketPort(), MarketLink, false);
        listen(options.depthPort(), DepthLink, false);
        listen(options.tradePort(), TradeLink, false);
        listen(options.queryPort(), QueryLink, false);
        const tcp::endpoint endpoint(asio::ip::make_address(options.host), options.controlPort());
        control.open(endpoint.protocol());
        control.set_option(tcp::acceptor::reuse_address(true));
        control.bind(endpoint);
        control.listen();
        http = std::make_unique<HttpService>(io, options, httpFaults);
        soap = std::make_unique<SoapServers>(options, market, soapFaults);
    }

    // Bases drawn at random below the ports handed out for outgoing connections; a base is
    // taken once every one of its ports listens, so no other program can take one between a
    // check and the start (another exchange that draws the same base finds them taken).
    void listenOnAFreeBase() {
        constexpr int kStep = 100, kAttempts = 64;
        constexpr int kBases =
            (ExchangeOptions::kFirstEphemeralPort - 1 - ExchangeOptions::kHighestPort) / kStep;
        std::mt19937 draw{std::random_device{}()};
        for (int attempt = 1;; ++attempt) {
            options.portBase = kStep * (1 + static_cast<int>(draw() % kBases));
            try {
                listenOnEveryPort();
                return;
            } catch (const std::exception& error) {
                soap.reset();
                http.reset();
                asio::error_code ignored;
                control.close(ignored);
                listeners.clear();
                if (attempt == kAttempts)
                    throw std::runtime_error("no free port base found: " +
                                             std::string(error.what()));
            }
        }
    }

    void listen(std::uint16_t port, int kind, bool real) {
        auto listener = std::make_unique<Listener>(io, kind, real, port);
        const tcp::endpoint endpoint(asio::ip::make_address(options.host), port);
        listener->acceptor.open(endpoint.protocol());
        listener->acceptor.set_option(tcp::acceptor::reuse_address(true));
        listener->acceptor.bind(endpoint);
        listener->acceptor.listen();
        listeners.push_back(std::move(listener));
    }

    // Accepts for ever: a failed accept is logged and the next one asked for after a pause
    // that grows while accepts keep failing, so one error never leaves a port deaf and running
    // out of descriptors does not spin the io thread.
    void accept(Listener& listener) {
        listener.acceptor.async_accept([this, &listener](const asio::error_code& error,
                                                         tcp::socket socket) {
            if (error == asio::error::operation_aborted || !listener.acceptor.is_open()) return;
            const std::string port = std::to_string(listener.port);
            if (error) {
                log("accepting on port " + port + " failed: " + error.message());
                return acceptAfterPause(listener);
            }
            listener.backOff.succeeded();
            asio::error_code ignored;
            if (listener.kind != LoginLink && std::chrono::steady_clock::now() < refuseUntil) {
                socket.close(ignored);
            } else if (connectionsOn(listener.port) >= kMaxConnectionsPerPort &&
                       !makeRoomOn(listener)) {
                log("refusing a connection on port " + port + ": " +
                    std::to_string(kMaxConnectionsPerPort) + " are open");
                socket.close(ignored);
            } else {
                auto connection = std::make_shared<Connection>(std::move(socket), listener.kind);
                connection->port = listener.port;
                connections.insert(connection);
                if (listener.kind == LoginLink) closeWhenIdle(connection);
                read(connection, listener.real);
            }
            accept(listener);
        });
    }

    void acceptAfterPause(Listener& listener) {
        listener.backOff.retryAfter(listener.pause, [this, &listener] {
            if (listener.acceptor.is_open()) accept(listener);
        });
    }

    // A login port at its limit closes its oldest connection that has not sent a whole request
    // yet, so that connections held idle never lock a trader out; false when every one did.
    bool makeRoomOn(const Listener& listener) {
        if (listener.kind != LoginLink) return false;
        std::shared_ptr<Connection> oldest;
        for (const auto& c : connections)
            if (c->port == listener.port && !c->requested &&
                (!oldest || c->accepted < oldest->accepted))
                oldest = c;
        if (!oldest) return false;
        log("closing the oldest idle connection on port " + std::to_string(listener.port) +
            " to make room");
        close(oldest);
        return true;
    }

    // A login connection that sends no whole request in time is closed.
    void closeWhenIdle(const std::shared_ptr<Connection>& c) {
        c->idle.expires_after(options.loginIdleLimit);
        c->idle.async_wait([this, weak = std::weak_ptr(c)](const asio::error_code& error) {
            const auto c = weak.lock();
            if (error || !c || c->closed || c->requested) return;
            log("closing a login connection that sent no request in time");
            close(c);
        });
    }

    std::size_t connectionsOn(std::uint16_t port) const {
        std::size_t open = 0;
        for (const auto& c : connections) open += c->port == port;
        return open;
    }

    void read(const std::shared_ptr<Connection>& c, bool real) {
        c->socket.async_read_some(
            asio::buffer(c->buffer), [this, c, real](const asio::error_code& error, std::size_t n) {
                if (error) {
                    close(c);
                    return;
                }
                c->inbox.append(c->buffer.data(), n);
                handleInbox(c, real);
                if (c->closed) return;
                if (c->inbox.size() > kMaxInbox) {
                    log("dropping a connection that sent " + std::to_string(c->inbox.size()) +
                        " bytes without a command");
                    close(c);
                    return;
                }
                read(c, real);
            });
    }

    void handleInbox(const std::shared_ptr<Connection>& c, bool real) {
        ++c->quietRound;  // more bytes came: a quiet period running for the last command ends
        c->commands.scan(c->inbox);
        const std::vector<std::size_t> starts = c->commands.starts();
        if (starts.empty()) return;
        if (starts.front() > 0)
            log("ignoring bytes that are no command: " +
                c->inbox.substr(0, std::min<size_t>(starts.front(), 40)));
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t end = i + 1 < starts.size() ? starts[i + 1] : c->inbox.size();
            const std::string command = c->inbox.substr(starts[i], end - starts[i]);
            const bool last = i + 1 == starts.size();
            if (last && (openEnded(command) || !complete(command))) {
                c->inbox.erase(0, starts[i]);  // wait for the rest of it
                c->commands.dropFront(starts[i]);
                if (openEnded(command)) takeWhenQuiet(c, real);
                return;
            }
            handleCommandGuarded(c, command, real);
            if (c->closed) return;
        }
        c->inbox.clear();
        c->commands.clear();
    }

    // The open-ended command at the front of the inbox is taken as it stands once nothing more
    // came for the quiet period; the desk refuses it when its fields are not all there.
    void takeWhenQuiet(const std::shared_ptr<Connection>& c, bool real) {
        const std::uint64_t round = c->quietRound;
        c->quietReal = real;
        c->quiet.expires_after(options.commandQuietPeriod);
        c->quiet.async_wait(
            [this, weak = std::weak_ptr(c), real, round](const asio::error_code& error) {
                const auto c = weak.lock();
                if (error || !c || c->closed || c->quietRound != round) return;
                if (c->commands.starts() != std::vector<std::size_t>{0}) return;
                takeOpenEnded(c, real);
            });
    }

    // The open-ended command the inbox holds, taken as it stands.
    void takeOpenEnded(const std::shared_ptr<Connection>& c, bool real) {
        const std::string command = std::move(c->inbox);
        c->inbox.clear();
        c->commands.clear();
        handleCommandGuarded(c, command, real);
    }

    // A store that cannot be read or written fails the one command, never the exchange: quotes,
    // logins and the other links go on.
    void handleCommandGuarded(const std::shared_ptr<Connection>& c, const std::string& command,
                              bool real) {
        c->requested = true;
        c->idle.cancel();
        try {
            handleCommand(c, command, real);
        } catch (const StoreError& error) {
            log("a command failed in the store: " + std::string(error.what()));
            if (command.starts_with("login@")) send(c, "loginresult@status:-1");
        }
    }

    void handleCommand(const std::shared_ptr<Connection>& c, const std::string& command,
                       bool real) {
        if (command.starts_with("login@")) {
            if (c->kind == LoginLink && loginDrops > 0) {
                --loginDrops;
                log("resetting a login connection (fault \"login drop\")");
                resetConnection(c);
            } else if (c->kind == LoginLink)
                accountLogin(c, command, real);
            else
                linkLogin(c, command);
            return;
        }
        if (!c->session) {
            log("refusing a command before the link logged in");
            send(c, "loginresult@status:-1");
            return;
        }
        const std::string& user = c->session->user;
        const std::string_view args = std::string_view(command).substr(command.find('@') + 1);
        if (c->kind == TradeLink && command.starts_with("neworder@")) {
            deliver(desk.newOrder(user, std::string(args)));
        } else if (c->kind == TradeLink && command.starts_with("cancleorder@")) {
            deliver(desk.cancelOrder(user, std::string(args)));
        } else if (c->kind == QueryLink) {
            const auto parts = net::cleanSplit(args, "#");
            const auto number = [&](size_t i) {
                return i < parts.size() ? std::atoi(std::string(parts[i]).c_str()) : 0;
            };
            // The fault "repeat N" answers every request for page N twice.
            const auto sendPage = [&](const std::string& page, int requestNumber) {
                send(c, page);
                if (requestNumber == repeatedPage) send(c, page);
            };
            if (command.starts_with("querystateorders@"))
                sendPage(desk.ordersByState(user, number(0), number(1)), number(1));
            else if (command.starts_with("querydateorders@") && parts.size() >= 4)
                sendPage(desk.ordersByDate(user, number(0), std::string(parts[1]),
                                           std::string(parts[2]), number(3)),
                         number(3));
            else if (command.starts_with("queryposition@"))
                send(c, desk.positionList(user));
            else if (command.starts_with("querysummary@"))
                send(c, desk.summary(user));
            else if (command.starts_with("editpwd@") && parts.size() >= 2)
                send(c, desk.changePassword(user, std::string(parts[0]), std::string(parts[1])));
            else
                log("ignoring a malformed query: " + command.substr(0, 60));
        } else {
            log("ignoring a command on the wrong link: " + command.substr(0, 60));
        }
    }

    // Account login on a login server, or a link's re-login with "uContract:".
    void accountLogin(const std::shared_ptr<Connection>& c, const std::string& command, bool real) {
        const std::string user = field(command, "uName:");
        const std::string hash = field(command, "uPwd:");
        const std::string contract = field(command, "uContract:");
        if (user.size() > kMaxUserName) {
            send(c, "loginresult@status:-1");
            return;
        }
        auto account = store.account(user);
        if (!account && !real && !user.empty() &&
            hash == md5hex(user + md5hex(options.simulatedPassword))) {
            account = Account{user, md5hex(options.simulatedPassword), false,
                              TradingDesk::kStartingCash, std::time(nullptr)};
            try {
                store.putAccount(*account);
            } catch (const StoreError& error) {
                // Not the trader's mistake: the refusal says so, where the client shows it.
                log("could not open a simulated account: " + std::string(error.what()));
                send(c, "loginresult@status:-1#mg:" + gbk(kCannotOpenAccount) + "#@");
                return;
            }
            log("opened a simulated account");
        }
        if (!account || account->real != real || hash != md5hex(user + account->digest)) {
            send(c, "loginresult@status:-1");
            return;
        }
        if (!contract.empty()) {
            relogin(c, *account, contract);
            return;
        }
        const auto session = openSession(*account);
        send(c, loginReply(*session, session->entries));
    }

    // A new session of the account; older ones of the same user that no link uses any more are
    // let go, so sessions do not pile up.
    std::shared_ptr<Session> openSession(const Account& account) {
        auto& sessions = sessionsByUser[account.user];
        std::erase_if(sessions, [](const auto& s) { return s.use_count() == 1; });
        auto session = std::make_shared<Session>();
        session->user = account.user;
        session->digest = account.digest;
        session->mark = randomHex(16);
        session->code = "C" + randomHex(4);
        for (std::size_t g = 0; g < market.groups().size(); ++g)
            session->entries.push_back(
                {market.groups()[g].product, MarketLink, randomHex(8), g, 0});
        for (std::size_t i = 0; i < market.contracts().size(); ++i)
            session->entries.push_back({market.contracts()[i].code, DepthLink, randomHex(8),
                                        market.contracts()[i].group, i});
        if (options.tradeServer) session->entries.push_back({"TRADE", TradeLink, randomHex(8)});
        session->entries.push_back({"QUERY", QueryLink, randomHex(8)});
        sessions.push_back(session);
        return session;
    }

    // Sessions nobody opened a link of within a minute are let go (a login that never went on),
    // so that they do not pile up however many accounts log in.
    void scheduleSessionSweep() {
        sessionSweep.expires_after(options.unlinkedSessionLife / 4);
        sessionSweep.async_wait([this](const asio::error_code& error) {
            if (error) return;
            const auto now = std::chrono::steady_clock::now();
            for (auto user = sessionsByUser.begin(); user != sessionsByUser.end();) {
                std::erase_if(user->second, [&](const auto& s) {
                    return s.use_count() == 1 && now - s->opened > options.unlinkedSessionLife;
                });
                user = user->second.empty() ? sessionsByUser.erase(user) : std::next(user);
            }
            scheduleSessionSweep();
        });
    }

    // A link's re-login through the login server, its credentials already checked: the entry of
    // the user's latest session, or of a new one when the exchange has none (it restarted).
    void relogin(const std::shared_ptr<Connection>& c, const Account& account,
                 const std::string& name) {
        const auto sessions = sessionsByUser.find(account.user);
        std::shared_ptr<Session> latest =
            sessions != sessionsByUser.end() && !sessions->second.empty() ? sessions->second.back()
                                                                          : openSession(account);
        for (const Entry& entry : latest->entries)
            if (entry.name == name) {
                send(c, loginReply(*latest, {entry}));
                return;
            }
        send(c, "loginresult@status:-1");
    }

    std::string entryText(const Entry& e) const {
        const std::uint16_t port = e.type == MarketLink  ? options.marketPort()
                                   : e.type == DepthLink ? options.depthPort()
                                   : e.type == TradeLink ? options.tradePort()
                                                         : options.queryPort();
        return e.name + "|" + std::to_string(e.type) + "|-|" + options.host + "|" +
               std::to_string(port) + "|-|" + std::to_string(e.type) + "|-|-|" + e.key;
    }

    std::string loginReply(const Session& s, const std::vector<Entry>& entries) const {
        std::string body = "loginresult@status:1#mark:" + s.mark + "#code:" + s.code +
                           "#trademark:T" + "#loginrange:" + s.loginRange + "#markserver:";
        for (const Entry& e : entries) body += entryText(e) + "&";
        return body + "#@";
    }

    void linkLogin(const std::shared_ptr<Connection>& c, const std::string& command) {
        const std::string key = field(command, "mark:");
        const std::string user = field(command, "name:");
        if (!failLinkLogins) {
            const auto sessions = sessionsByUser.find(user);
            const auto none = std::vector<std::shared_ptr<Session>>();
            for (const auto& session : sessions != sessionsByUser.end() ? sessions->second : none) {
                for (const Entry& entry : session->entries) {
                    if (entry.type != c->kind ||
                        key != md5hex(session->digest + session->mark + entry.key))
                        continue;
                    bindLink(c, session, entry);
                    return;
                }
            }
        }
        send(c, "loginresult@status:-1");
    }

    void bindLink(const std::shared_ptr<Connection>& c, const std::shared_ptr<Session>& session,
                  const Entry& entry) {
        c->session = session;
        c->entry = &entry;
        send(c, loginReply(*session, {entry}));
        switch (c->kind) {
            case MarketLink: {
                send(c, common::utf8ToGbk(market.contractListBody(entry.group)));
                for (const std::size_t i : market.contractsOf(entry.group))
                    send(c, market.snapshotBody(market.contracts()[i]));
                break;
            }
            case DepthLink:
                send(c, market.depthBody(market.contracts()[entry.contract]));
                break;
            case TradeLink: {
                const auto older = tradeByUser.find(session->user);
                if (older != tradeByUser.end() && older->second != c &&
                    older->second->session != session) {
                    send(older->second, "SameLogin");
                    older->second->session.reset();
                }
                tradeByUser[session->user] = c;
                break;
            }
            default:
                break;
        }
    }

    void deliver(const std::vector<AccountPush>& pushes) {
        for (const AccountPush& push : pushes) {
            const auto found = tradeByUser.find(push.user);
            if (found != tradeByUser.end() && found->second->session)
                send(found->second, push.body);
        }
    }

    void send(const std::shared_ptr<Connection>& c, const std::string& body) {
        sendRaw(c, frame(body));
    }

    void sendRaw(const std::shared_ptr<Connection>& c, const std::string& bytes) {
        if (c->closed) return;
        if (c->outbox.size() + bytes.size() > kMaxOutbox) {
            log("dropping a client that does not read");
            close(c);
            return;
        }
        c->outbox += bytes;
        flush(c);
    }

    void flush(const std::shared_ptr<Connection>& c) {
        if (stalled || c->closed || !c->writing.empty() || c->outbox.empty()) return;
        c->writing.swap(c->outbox);
        asio::async_write(c->socket, asio::buffer(c->writing),
                          [this, c](const asio::error_code& error, std::size_t) {
                              c->writing.clear();
                              if (error) {
                                  close(c);
                                  return;
                              }
                              flush(c);
                          });
    }

    void closeQuietly(Connection& c) {
        c.closed = true;
        c.idle.cancel();
        c.quiet.cancel();
        asio::error_code ignored;
        c.socket.shutdown(tcp::socket::shutdown_both, ignored);
        c.socket.close(ignored);
    }

    // A close without the orderly end: linger off makes the system send a reset, which the
    // client reads as a failed connection rather than as the server hanging up.
    void resetConnection(const std::shared_ptr<Connection>& c) {
        asio::error_code ignored;
        c->socket.set_option(asio::socket_base::linger(true, 0), ignored);
        c->socket.close(ignored);
        close(c);
    }

    void close(const std::shared_ptr<Connection>& c) {
        if (c->closed) return;
        // The link goes quiet for good: an order or cancel waiting for its quiet period came as
        // whole as it will come, and is taken (its answer lost with the link, a re-query finds it).
        if (!c->inbox.empty() && c->commands.starts() == std::vector<std::size_t>{0} &&
            openEnded(c->inbox)) {
            takeOpenEnded(c, c->quietReal);
            if (c->closed) return;
        }
        closeQuietly(*c);
        connections.erase(c);
        // The last link of a session gone: the session goes too (a returning client logs in
        // again through the login server).
        if (c->session && c->session.use_count() == 2) {
            const auto sessions = sessionsByUser.find(c->session->user);
            if (sessions != sessionsByUser.end()) std::erase(sessions->second, c->session);
        }
        c->session.reset();
        for (auto it = tradeByUser.begin(); it != tradeByUser.end();)
            it = it->second == c ? tradeByUser.erase(it) : std::next(it);
    }

    void scheduleMarket() {
        marketTimer.expires_after(kMarketTick);
        marketTimer.async_wait([this](const asio::error_code& error) {
            if (error) return;
            pendingSteps += options.quoteRate * std::chrono::duration<double>(kMarketTick).count();
            while (pendingSteps >= 1) {
                pendingSteps -= 1;
                publish(market.step());
            }
            scheduleMarket();
        });
    }

    void publish(std::size_t index) {
        const ContractState& contract = market.contracts()[index];
        std::string quote, depth;
        for (const auto& c : connections) {
            if (!c->session || c->entry == nullptr) continue;
            if (c->kind == MarketLink && c->entry->group == contract.group) {
                if (quote.empty())
                    quote = frame(market.tradeBody(contract) + market.quoteBody(contract));
                sendRaw(c, quote);
            } else if (c->kind == DepthLink && c->entry->contract == index) {
                if (depth.empty()) depth = frame(market.depthBody(contract));
                sendRaw(c, depth);
            }
        }
        deliver(desk.onPriceMoved(index));
    }

    template <typename Action>
    void forKind(LinkKind kind, Action action) {
        std::vector<std::shared_ptr<Connection>> matching;
        for (const auto& c : connections)
            if (c->kind == kind) matching.push_back(c);
        for (const auto& c : matching) action(c);
    }

    template <typename Result, typename Work>
    Result onIoThread(Work work) {
        std::promise<Result> done;
        asio::post(io, [&] {
            if constexpr (std::is_void_v<Result>) {
                work();
                done.set_value();
            } else {
                done.set_value(work());
            }
        });
        return done.get_future().get();
    }
};

Exchange::Exchange(ExchangeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Exchange::~Exchange() = default;

const ExchangeOptions& Exchange::options() const {
    return impl_->options;
}

int Exchange::takeControlSocket() {
    return impl_->onIoThread<int>([&] {
        if (!impl_->control.is_open()) return -1;
        return static_cast<int>(impl_->control.release());
    });
}

void Exchange::dropLinks(LinkKind kind) {
    impl_->onIoThread<void>([&] { impl_->forKind(kind, [&](const auto& c) { impl_->close(c); }); });
}

void Exchange::refuseConnections(std::chrono::milliseconds duration) {
    impl_->onIoThread<void>(
        [&] { impl_->refuseUntil = std::chrono::steady_clock::now() + duration; });
}

ServiceFaults& Exchange::soapFaults() {
    return impl_->soapFaults;
}

ServiceFaults& Exchange::httpFaults() {
    return impl_->httpFaults;
}

std::vector<std::string> Exchange::statisticsHits() const {
    return impl_->http->statisticsHits();
}

void Exchange::stallReplies(std::chrono::milliseconds duration) {
    impl_->onIoThread<void>([&] {
        impl_->stalled = true;
        impl_->stallTimer.expires_after(duration);
        impl_->stallTimer.async_wait([this](const asio::error_code& error) {
            if (error) return;
            impl_->stalled = false;
            for (const auto& c : impl_->connections) impl_->flush(c);
        });
    });
}

void Exchange::sendGarbage(LinkKind kind) {
    impl_->onIoThread<void>([&] {
        impl_->forKind(kind, [&](const auto& c) { impl_->sendRaw(c, "garbage~~[x]@^^"); });
    });
}

void Exchange::sendOversizedLength(LinkKind kind) {
    impl_->onIoThread<void>([&] {
        impl_->forKind(kind, [&](const auto& c) {
            impl_->sendRaw(c, "^^99999999999999999999999999999999~~");
        });
    });
}

void Exchange::fillDisk(bool full) {
    impl_->onIoThread<void>([&] { impl_->store.holdSize(full); });
}

void Exchange::repeatPage(int requestNumber) {
    impl_->onIoThread<void>([&] { impl_->repeatedPage = requestNumber; });
}

void Exchange::failLinkLogins(bool fail) {
    impl_->onIoThread<void>([&] { impl_->failLinkLogins = fail; });
}

void Exchange::dropLogins(int count) {
    impl_->onIoThread<void>([&] { impl_->loginDrops = std::max(count, 0); });
}

std::size_t Exchange::connections(LinkKind kind) const {
    return impl_->onIoThread<std::size_t>([&] {
        std::size_t n = 0;
        for (const auto& c : impl_->connections) n += c->kind == kind;
        return n;
    });
}

std::size_t Exchange::keptSessions() const {
    return impl_->onIoThread<std::size_t>([&] {
        std::size_t n = 0;
        for (const auto& [user, sessions] : impl_->sessionsByUser) n += sessions.size();
        return n;
    });
}

std::size_t Exchange::loggedInLinks(LinkKind kind) const {
    return impl_->onIoThread<std::size_t>([&] {
        std::size_t n = 0;
        for (const auto& c : impl_->connections) n += c->kind == kind && c->session != nullptr;
        return n;
    });
}

}  // namespace sim
