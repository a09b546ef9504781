#pragma once

// The demo exchange as a process of its own, so that a test sees it die, and the real account's
// login to one of its links.
#include "client/net/Commands.h"
#include "client/net/LoginReply.h"
#include "common/Md5.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLink.h"

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace testing_support {

inline const std::string kUser = "demo", kPassword = "demo123";

// The exchange picks its port base itself and names it in a file once every port listens; `base`
// stays 0 when it never did.
struct ExchangeProcess {
    TempFolder folder;  // of the file naming the port base, apart from a database's full disk
    int base = 0;
    std::optional<platform::Process> process;

    explicit ExchangeProcess(const std::string& db) {
        const std::string portFile = (folder / "port-base").string();
        process = platform::Process::start(
            // Orders come in bursts of whole writes here: a short quiet period keeps them quick.
            "\"" + platform::runningProgramFolder() +
                "demo_exchange\" --quote-rate 200 --command-quiet-ms 20 --db \"" + db +
                "\" --port-base auto --port-file \"" + portFile + "\"",
            platform::WindowMode::Hidden);
        for (int i = 0; i < 400 && process && base == 0 && alive(); ++i) {
            std::ifstream named(portFile);
            if (!(named >> base)) {
                base = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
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

}  // namespace testing_support
