// The trading desk's small state machines: a cancel-all's run of cancels, a password change's
// wait, and the trade history report.
#include "client/ui/core/CancelAllRun.h"
#include "client/ui/core/HistoryReport.h"
#include "client/ui/core/PasswordChangeWait.h"
#include "common/TextCodec.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Next = ui::CancelAllRun::Next;

// A cancel-all told as events: 'a' an answer comes, 'f' a send fails (the desk stops the run),
// 't' the run times out (the desk stops it). What is sent, and how the run ends.
struct CancelCase {
    const char* name;
    std::vector<std::string> ids;
    const char* events;
    std::vector<std::string> sent;
    bool finished;  // the last answer ended the run (the desk clears its list)
};

const CancelCase kCancelCases[] = {
    {"one at a time, each after the answer to the one before",
     {"1", "2", "3"},
     "aaa",
     {"1", "2", "3"},
     true},
    {"no working order: finished at once", {}, "", {}, true},
    {"a send that fails drops the rest; a late answer sends nothing",
     {"1", "2", "3"},
     "afa",
     {"1", "2"},
     false},
    {"timed out while waiting: a late answer sends nothing", {"1", "2"}, "ta", {"1"}, false},
    {"an answer with no run going is nothing", {}, "aa", {}, true},
};

TEST(CancelAllRun, SendsOneCancelPerAnswerAndStopsForGood) {
    for (const CancelCase& c : kCancelCases) {
        ui::CancelAllRun run;
        std::vector<std::string> sent;
        bool finished = false;
        const auto follow = [&](Next next) {
            if (next == Next::Send) sent.push_back(run.sending());
            if (next == Next::Finished) finished = true;
        };
        follow(run.start(c.ids));
        for (const char* e = c.events; *e != '\0'; ++e) {
            if (*e == 'a') follow(run.answered());
            if (*e == 'f' || *e == 't') run.stop();
        }
        EXPECT_EQ(sent, c.sent) << c.name;
        EXPECT_EQ(finished, c.finished) << c.name;
        EXPECT_FALSE(run.running()) << c.name;
    }
    // Running until the last answer; a new run starts clean.
    ui::CancelAllRun run;
    EXPECT_EQ(run.start({"7", "8"}), Next::Send);
    EXPECT_TRUE(run.running());
    EXPECT_EQ(run.left(), 1u);
    run.stop();
    EXPECT_EQ(run.start({"9"}), Next::Send);
    EXPECT_EQ(run.sending(), "9");
    EXPECT_EQ(run.answered(), Next::Finished);
}

TEST(PasswordChangeWait, AnswersTimeOutAndALateSuccess) {
    const std::pair<const char*, const char*> answers[] = {
        {"1", "密码修改成功！"},
        {"-1", "密码格式错误，密码修改失败！"},
        {"-2", "原密码不正确，密码修改失败！"},
        {"0", "发生未知错误，密码修改失败！"},
    };
    for (const auto& [result, text] : answers) {
        ui::PasswordChangeWait wait;
        wait.sent("d1");
        EXPECT_TRUE(wait.waiting());
        const auto outcome = wait.answered(result);
        EXPECT_EQ(outcome.text, text);
        EXPECT_EQ(outcome.changed, std::string(result) == "1");
        EXPECT_EQ(outcome.digest, outcome.changed ? "d1" : "");
        EXPECT_FALSE(wait.waiting());
    }

    // Ten ticks wait; the eleventh gives up, once. The server may still have changed it: a late
    // success keeps the new digest, so the links log in with the password the server has.
    ui::PasswordChangeWait wait;
    wait.sent("d2");
    for (int tick = 0; tick < ui::PasswordChangeWait::kTimeOutTicks; ++tick)
        EXPECT_FALSE(wait.tick());
    EXPECT_TRUE(wait.tick());
    EXPECT_FALSE(wait.waiting());
    EXPECT_FALSE(wait.tick());
    const auto late = wait.answered("1");
    EXPECT_TRUE(late.changed);
    EXPECT_EQ(late.digest, "d2");
    // An answer to nothing sent changes nothing and shows nothing.
    const auto stray = wait.answered("1");
    EXPECT_FALSE(stray.changed);
    EXPECT_TRUE(stray.text.empty());
}

net::OrderListRecord historyOrder(const char* id, const char* date, const char* time,
                                  const char* name) {
    net::OrderListRecord order;
    order.texts = {
        "CL1702", common::gbk(name), "", id, "b", "45.5", "2", date, time, "", "1.5", "L", "2",
        "F"};
    return order;
}

TEST(HistoryReport, OldestFirstUnderTheHeaderWithoutTheMainMark) {
    ui::HistoryReport report;
    report.add(historyOrder("3", "20261212", "10:00:00", "原油1702(主力)"), 2, "45.50");
    report.add(historyOrder("1", "20261211", "09:00:00", "原油1702"), 2, "45.40");
    report.add(historyOrder("2", "20261212", "10:00:00", "原油1702"), 2, "45.60");
    ASSERT_EQ(report.size(), 3u);
    std::istringstream lines(report.text());
    std::vector<std::string> ids;
    std::string line, header;
    std::getline(lines, header);
    EXPECT_EQ(header.rfind(common::gbk("合约"), 0), 0u);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string code, id;
        fields >> code >> id;
        ids.push_back(id);
        EXPECT_EQ(line.find(common::gbk("(主力)")), std::string::npos);
        EXPECT_NE(line.find("45.50"), std::string::npos);  // the price at its precision
    }
    // By date and time; the same time keeps the order the orders came in.
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "3", "2"}));
    report.clear();
    EXPECT_EQ(report.text(), header + "\n");
}

}  // namespace
