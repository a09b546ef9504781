#pragma once

// The demo exchange as a process of its own, so that a test sees it die, and the real account's
// login to one of its links.
#include "client/net/Commands.h"
#include "client/net/LoginReply.h"
#include "common/Md5.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "tests/support/TestLink.h"

#include <csignal>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace testing_support {

inline const std::string kUser = "demo", kPassword = "demo123";

struct ExchangeProcess {
    int base;
    std::optional<platform::Process> process;

    ExchangeProcess(const std::string& db, int portBase) : base(portBase) {
        process = platform::Process::start("\"" + platform::runningProgramFolder() +
                                               "demo_exchange\" --quote-rate 200 --db \"" + db +
                                               "\" --port-base " + std::to_string(base),
                                           platform::WindowMode::Hidden);
    }
    std::uint16_t port(int standard) const { return static_cast<std::uint16_t>(standard + base); }
    bool alive() { return process && !process->waitFor(std::chrono::milliseconds(0)); }
    void kill() {
        ::kill(process->pid(), SIGKILL);
        process->wait();
    }
};

// Logs the real account in and its TRADE (or QUERY) link on; false when the exchange is not up.
inline bool logIn(const ExchangeProcess& exchange, TestLink& link, const std::string& entryName) {
    TestLink login;
    bool connected = false;
    for (int i = 0; i < 400 && !(connected = login.connect(exchange.port(5002))); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!connected) return false;
    login.send(net::commands::accountLogin(kUser, common::md5hex(kPassword)));
    const auto reply = net::parseLoginReply(login.waitFor("loginresult"), net::ReplyLink::Login);
    for (const auto& e : reply.entries) {
        if (e.name() != entryName) continue;
        if (!link.connect(static_cast<std::uint16_t>(std::stoi(e.port())))) return false;
        link.send(net::commands::linkLogin(common::md5hex(kPassword), reply.mark, e.key(), kUser,
                                           reply.loginRange));
        return link.waitFor("loginresult").find("status:1") != std::string::npos;
    }
    return false;
}

// A port base the exchange takes (up to 50000) that no other test's exchange holds now; 0 when
// none was found.
inline int freePortBase() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int candidate = 12000 + static_cast<int>(std::random_device{}() % 380) * 100;
        TestLink probe;
        if (!probe.connect(static_cast<std::uint16_t>(candidate + 5002))) return candidate;
    }
    return 0;
}

}  // namespace testing_support
