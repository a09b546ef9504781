/*
 * Drives net::LinkLoginMachine through scripted scenarios against a recording fake host, and after
 * every event checks the exact actions the machine asked of the host and the phase it reached.
 * FakeLink implements LinkLoginHost and appends each call to a "; "-joined log, which take()
 * returns and clears. It also remembers the serial passed to the last armTimer so the test can
 * fire it. Each Step pairs an event with the expected log and phase, and scenarios are built by
 * joining step lists with after() and joined(). The steps of a scenario run in order on one fresh
 * machine, so every expectation depends on the state left by the steps before it.
 */
#include "client/net/LinkLoginMachine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Phase = net::LinkLoginMachine::Phase;
using Target = net::LinkLoginHost::Target;
using Login = net::LinkLoginHost::Login;

// Records what the machine asks, one word group per call, and keeps the serial of the wait armed
// last so that a test can let it expire.
class FakeLink : public net::LinkLoginHost {
  public:
    // Returns the per-step flag, so a NoConnect step can make the machine see a connection that
    // could not be started.
    bool connect(Target target) override {
        log(target == Target::Entry ? "connect entry" : "connect login");
        return connects;
    }
    void closeTransport() override { log("close"); }
    void sendLogin(Login login) override { log("send " + name(login)); }
    // Returns the per-step flag; a BadReply step turns it off to exercise an accepted reply whose
    // content cannot be adopted.
    bool adoptReply(Login login) override {
        log("adopt " + name(login));
        return adopts;
    }
    void setQueueing(bool on) override { log(on ? "queue on" : "queue off"); }
    // Only the latest serial is kept; an earlier one survives only in the test's `stale` copy.
    void armTimer(std::uint64_t serial, std::chrono::milliseconds delay) override {
        armed = serial;
        log("timer " + std::to_string(delay.count()));
    }

    // Returns the actions logged since the last call and empties the log, so each step sees only
    // its own actions; an empty string means the step caused none.
    std::string take() { return std::exchange(actions, std::string()); }

    bool connects = true;
    bool adopts = true;
    std::uint64_t armed = 0;

  private:
    static std::string name(Login login) {
        return login == Login::Link ? "link" : login == Login::Relogin ? "relogin" : "account";
    }
    // The separator goes only between actions, so two calls log as, e.g., "close; timer 3000".
    void log(const std::string& action) { actions += (actions.empty() ? "" : "; ") + action; }
    std::string actions;
};

// Expire fires the last armed serial and StaleExpire an earlier one. NoConnect is an expiry during
// which the fake's connect fails, and BadReply is an accepted reply that the fake refuses to
// adopt.
enum class Event {
    Start,
    Stop,
    Connected,
    Failed,
    Accepted,
    Refused,
    Expire,
    StaleExpire,
    NoConnect,
    BadReply
};

struct Step {
    Event event;
    std::string actions;
    Phase phase;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// The expectations below trace these timer values: a retry pause of 3000, a connect wait of 500
// (ten checks of 50), and a reply wait of 5000. Login-server pauses are 50 plus 0, 1000, 2000,
// then at most 4000, and entry-refusal pauses are 50 plus 0, 5000, 10000, then at most 12000.
constexpr net::LinkTiming kTiming{3000ms, 50ms, 10, 5000ms, 1000ms, 4000ms, 12000ms};

// A login that goes through: the pause of the first attempt is nothing.
const std::vector<Step> kToReply = {
    {Event::Start, "timer 0", Phase::Pausing},
    {Event::Expire, "connect entry; timer 500", Phase::Connecting},
    {Event::Connected, "send link; timer 5000", Phase::AwaitingReply},
};

// Takes head by value, so a shared list like kToReply can be extended without changing it.
std::vector<Step> after(std::vector<Step> head, const std::vector<Step>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

std::vector<Step> joined(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    // Parts are appended in the order given; moving the accumulator avoids copying it on every
    // round.
    for (const auto& part : parts) all = after(std::move(all), part);
    return all;
}

// The entry refuses the link login: the login server is asked only after `pause`, names the
// entry again, and the entry is tried after the retry pause.
std::vector<Step> refusedThenRelogin(const std::string& pause) {
    // Only the first pause differs between calls. After the relogin is adopted the machine closes,
    // turns queueing back on and waits the 3000 ms retry pause before connecting the entry again.
    return {
        {Event::Refused, "close; queue off; timer " + pause, Phase::FallbackPausing},
        {Event::Expire, "connect login; timer 500", Phase::FallbackConnecting},
        {Event::Connected, "send relogin; timer 5000", Phase::FallbackAwaitingReply},
        {Event::Accepted, "adopt relogin; close; queue on; timer 3000", Phase::Pausing},
        {Event::Expire, "connect entry; timer 500", Phase::Connecting},
        {Event::Connected, "send link; timer 5000", Phase::AwaitingReply},
    };
}

// In the refusal chain the login-server pause grows 50, 5050, 10050, 12050, 12050, and it drops
// back to 50 once a link login is accepted. A refused relogin moves on to an account login after
// another 50 ms pause. A failed connect, a missing reply, a failed start or an unadoptable reply
// from the login server doubles the pause 1050, 2050, 4050, then holds it at 4050.
const Scenario kScenarios[] = {
    {"logged in, lost, back after the retry pause",
     after(kToReply,
           {
               {Event::Accepted, "", Phase::LoggedIn},
               {Event::StaleExpire, "", Phase::LoggedIn},
               {Event::Failed, "close; timer 3000", Phase::Pausing},
               {Event::Expire, "connect entry; timer 500", Phase::Connecting},
           })},
    {"no connection within the checks, or none could start: retried after the pause",
     {
         {Event::Start, "timer 0", Phase::Pausing},
         {Event::Expire, "connect entry; timer 500", Phase::Connecting},
         {Event::Expire, "close; timer 3000", Phase::Pausing},
         {Event::NoConnect, "connect entry; close; timer 3000", Phase::Pausing},
         {Event::Expire, "connect entry; timer 500", Phase::Connecting},
         {Event::Failed, "close; timer 3000", Phase::Pausing},
     }},
    {"no reply: re-login refused, then a fresh account login gives the entry, tried after the "
     "retry pause",
     after(kToReply,
           {
               {Event::Expire, "close; queue off; timer 50", Phase::FallbackPausing},
               {Event::Expire, "connect login; timer 500", Phase::FallbackConnecting},
               {Event::Connected, "send relogin; timer 5000", Phase::FallbackAwaitingReply},
               {Event::Refused, "close; timer 50", Phase::FallbackPausing},
               {Event::Expire, "connect login; timer 500", Phase::FallbackConnecting},
               {Event::Connected, "send account; timer 5000", Phase::FallbackAwaitingReply},
               {Event::Accepted, "adopt account; close; queue on; timer 3000", Phase::Pausing},
               {Event::Expire, "connect entry; timer 500", Phase::Connecting},
               {Event::Connected, "send link; timer 5000", Phase::AwaitingReply},
               {Event::Accepted, "", Phase::LoggedIn},
           })},
    {"further refusals in a row by the entry wait longer each, up to the most, until a login "
     "succeeds",
     joined({kToReply,
             refusedThenRelogin("50"),
             refusedThenRelogin("5050"),
             refusedThenRelogin("10050"),
             refusedThenRelogin("12050"),
             refusedThenRelogin("12050"),
             {{Event::Accepted, "", Phase::LoggedIn},
              {Event::Failed, "close; timer 3000", Phase::Pausing},
              {Event::Expire, "connect entry; timer 500", Phase::Connecting},
              {Event::Connected, "send link; timer 5000", Phase::AwaitingReply}},
             refusedThenRelogin("50"),
             refusedThenRelogin("5050")})},
    {"a first refusal by the entry falls back at once; login server pauses double up to the most",
     after(kToReply,
           {
               {Event::Refused, "close; queue off; timer 50", Phase::FallbackPausing},
               {Event::Expire, "connect login; timer 500", Phase::FallbackConnecting},
               {Event::Expire, "close; timer 1050", Phase::FallbackPausing},  // not connected
               {Event::NoConnect, "connect login; close; timer 2050", Phase::FallbackPausing},
               {Event::Expire, "connect login; timer 500", Phase::FallbackConnecting},
               {Event::Connected, "send relogin; timer 5000", Phase::FallbackAwaitingReply},
               {Event::Expire, "close; timer 4050", Phase::FallbackPausing},  // no reply
               {Event::Expire, "connect login; timer 500", Phase::FallbackConnecting},
               {Event::Connected, "send relogin; timer 5000", Phase::FallbackAwaitingReply},
               {Event::BadReply, "adopt relogin; close; timer 4050", Phase::FallbackPausing},
               {Event::Expire, "connect login; timer 500", Phase::FallbackConnecting},
               {Event::Failed, "close; timer 4050", Phase::FallbackPausing},
           })},
    {"a stop ends every wait; a late expiry or report does nothing; a start begins afresh",
     after(kToReply,
           {
               {Event::Expire, "close; queue off; timer 50", Phase::FallbackPausing},
               {Event::Stop, "close; queue on", Phase::Idle},
               {Event::Expire, "", Phase::Idle},
               {Event::Connected, "", Phase::Idle},
               {Event::Failed, "", Phase::Idle},
               {Event::Accepted, "", Phase::Idle},
               {Event::Stop, "", Phase::Idle},
               {Event::Start, "timer 0", Phase::Pausing},
               {Event::Start, "", Phase::Pausing},
           })},
};

// Each scenario gets a new fake and machine; SCOPED_TRACE puts the scenario name and step index
// into any failure message.
TEST(LinkLoginMachine, Transitions) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        FakeLink link;
        net::LinkLoginMachine machine(link, kTiming);
        // Holds the serial fired by the latest Expire or NoConnect, so StaleExpire can replay a
        // timer that a later armTimer has replaced; in the first scenario the machine must ignore
        // it while logged in.
        std::uint64_t stale = 0;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // Both flags are reset on every step, so a forced failure affects only the step that
            // names it.
            link.connects = step.event != Event::NoConnect;
            link.adopts = step.event != Event::BadReply;
            switch (step.event) {
                case Event::Start:
                    machine.start();
                    break;
                case Event::Stop:
                    machine.stop();
                    break;
                case Event::Connected:
                    machine.connected();
                    break;
                case Event::Failed:
                    machine.connectFailed();
                    break;
                case Event::Accepted:
                // BadReply delivers an ordinary accepted reply; only the fake's adopt result
                // differs.
                case Event::BadReply:
                    machine.replied(net::LinkLoginMachine::Reply::Accepted);
                    break;
                case Event::Refused:
                    machine.replied(net::LinkLoginMachine::Reply::Refused);
                    break;
                case Event::Expire:
                case Event::NoConnect:
                    // NoConnect fires the pause timer as usual; the connect that fails inside this
                    // call makes the machine close and re-arm the pause at once.
                    stale = link.armed;
                    machine.timerFired(link.armed);
                    break;
                case Event::StaleExpire:
                    machine.timerFired(stale);
                    break;
            }
            // The log is checked before the phase, and take() has already cleared it for the next
            // step.
            EXPECT_EQ(link.take(), step.actions);
            EXPECT_EQ(machine.phase(), step.phase);
        }
    }
}

TEST(LinkLoginMachine, CountsTheAttemptsOnTheEntry) {
    FakeLink link;
    net::LinkLoginMachine machine(link, kTiming);
    machine.start();
    // start arms a zero pause. The three fires then connect (attempt 1), time out the 500 ms
    // connect wait, and connect again (attempt 2), so only connects on the entry are counted.
    for (int i = 0; i < 3; ++i) machine.timerFired(link.armed);  // connect, time-out, connect
    EXPECT_EQ(machine.attempts(), 2);
    // working() stays true through the attempts and turns false once the link login is accepted.
    EXPECT_TRUE(machine.working());
    machine.connected();
    machine.replied(net::LinkLoginMachine::Reply::Accepted);
    EXPECT_FALSE(machine.working());
}

}  // namespace
