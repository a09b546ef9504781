#include "client/ui/core/PagedQuery.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Page = std::vector<std::string>;
using Next = ui::PagedQuery::Next;

// A server's answers in the order they arrive, each either the answer to a request or a
// duplicate (sent without one). Returns the pages asked and the order ids taken, each once.
struct Answer {
    Page orders;
    bool duplicate = false;
};
struct Paging {
    std::vector<int> asked;
    std::vector<std::string> taken;
};

Paging play(const std::vector<Answer>& answers, int maxPages = ui::PagedQuery::kMaxPages) {
    ui::PagedQuery query(maxPages);
    query.restart();
    Paging run;
    run.asked.push_back(query.page());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        for (const std::string& id : answers[i].orders)
            if (query.firstSight(id)) run.taken.push_back(id);
        const Next next = query.advance(answers[i].orders.size());
        if (next == Next::Done) break;
        if (next == Next::Ask) run.asked.push_back(query.page());
        // Waiting after a duplicate: the answer due arrives next. After a real answer nothing
        // more is due, and the ticks run out.
        if (next == Next::Wait && !answers[i].duplicate) {
            for (int tick = 0; tick < 10 && !query.askAgain(); ++tick) {
            }
            run.asked.push_back(query.page());
        }
    }
    return run;
}

TEST(PagedQuery, AsksUntilAnEmptyPageAndLosesNothingToARepeatedPage) {
    const struct {
        const char* name;
        std::vector<Answer> answers;
        std::vector<int> asked;
        std::vector<std::string> taken;
    } cases[] = {
        {"plain", {{{"1", "2"}}, {{"3"}}, {{}}}, {1, 2, 3}, {"1", "2", "3"}},
        {"nothing at all", {{{}}}, {1}, {}},
        // Page 2 sent twice: the copy asks nothing, so one request is in flight at a time.
        {"page sent twice",
         {{{"1", "2"}}, {{"3", "4"}}, {{"3", "4"}, true}, {{"5", "6"}}, {{}}},
         {1, 2, 3, 4},
         {"1", "2", "3", "4", "5", "6"}},
        // Page 2 answered with page 1: after the wait page 2 is asked again, nothing is lost.
        {"answer repeats the page before",
         {{{"1", "2"}}, {{"1", "2"}}, {{"3", "4"}}, {{"5"}}, {{}}},
         {1, 2, 2, 3, 4},
         {"1", "2", "3", "4", "5"}},
        // A server that answers every page with the same orders is left after two in a row.
        {"repeating for ever", {{{"1"}}, {{"1"}}, {{"1"}}, {{"1"}}}, {1, 2, 2}, {"1"}},
    };
    for (const auto& c : cases) {
        const Paging run = play(c.answers);
        EXPECT_EQ(run.asked, c.asked) << c.name;
        EXPECT_EQ(run.taken, c.taken) << c.name;
    }
}

TEST(PagedQuery, StopsAtItsPageCapWaitsTwoTicksAndStartsAgainFromNothing) {
    std::vector<Answer> endless;
    for (int i = 0; i < 50; ++i) endless.push_back({{std::to_string(i)}});
    EXPECT_EQ(play(endless, 10).asked.size(), 10u);

    ui::PagedQuery query;
    query.restart();
    EXPECT_FALSE(query.askAgain());  // nothing awaited
    EXPECT_TRUE(query.firstSight("1"));
    EXPECT_FALSE(query.firstSight("1"));
    EXPECT_FALSE(query.firstSight(""));  // a row without an id is never taken
    EXPECT_EQ(query.advance(1), Next::Ask);
    EXPECT_EQ(query.page(), 2);
    query.firstSight("1");
    EXPECT_EQ(query.advance(1), Next::Wait);
    EXPECT_FALSE(query.askAgain());  // the first tick may come at once
    EXPECT_TRUE(query.askAgain());
    EXPECT_FALSE(query.askAgain());  // once
    EXPECT_EQ(query.page(), 2);
    query.restart();
    EXPECT_EQ(query.page(), 1);
    EXPECT_TRUE(query.firstSight("1"));
}

}  // namespace
