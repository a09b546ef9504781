#include "client/ui/core/PagedQuery.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Page = std::vector<std::string>;

// Feeds the pages a server answers, in order, while the query asks; returns the pages asked
// and the order ids taken, each once.
struct Paging {
    std::vector<int> asked;
    std::vector<std::string> taken;
};

Paging play(const std::vector<Page>& answers, int maxPages = ui::PagedQuery::kMaxPages) {
    ui::PagedQuery query(maxPages);
    query.restart();
    Paging run;
    for (const Page& page : answers) {
        run.asked.push_back(query.page());
        for (const std::string& id : page)
            if (query.firstSight(id)) run.taken.push_back(id);
        if (!query.advance(page.size())) break;
    }
    return run;
}

TEST(PagedQuery, AsksUntilAnEmptyPageAndLosesNothingToARepeatedPage) {
    const struct {
        const char* name;
        std::vector<Page> answers;
        std::vector<int> asked;
        std::vector<std::string> taken;
    } cases[] = {
        {"plain", {{"1", "2"}, {"3"}, {}}, {1, 2, 3}, {"1", "2", "3"}},
        {"nothing at all", {{}}, {1}, {}},
        // Page 2 sent twice: the query goes on and the orders after it come.
        {"repeated page in the middle",
         {{"1", "2"}, {"3", "4"}, {"3", "4"}, {"5", "6"}, {"7", "8"}, {}},
         {1, 2, 3, 4, 5, 6},
         {"1", "2", "3", "4", "5", "6", "7", "8"}},
        // A server that answers every page with the same orders is left after two in a row.
        {"repeating for ever", {{"1"}, {"1"}, {"1"}, {"1"}, {"1"}}, {1, 2, 3}, {"1"}},
        {"a page of known orders between new ones",
         {{"1"}, {"1"}, {"2"}, {"2"}, {"3"}, {}},
         {1, 2, 3, 4, 5, 6},
         {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        const Paging run = play(c.answers);
        EXPECT_EQ(run.asked, c.asked) << c.name;
        EXPECT_EQ(run.taken, c.taken) << c.name;
    }
}

TEST(PagedQuery, StopsAtItsPageCapAndStartsAgainFromNothing) {
    std::vector<Page> endless;
    for (int i = 0; i < 50; ++i) endless.push_back({std::to_string(i)});
    EXPECT_EQ(play(endless, 10).asked.size(), 10u);

    ui::PagedQuery query;
    query.restart();
    EXPECT_TRUE(query.firstSight("1"));
    EXPECT_FALSE(query.firstSight("1"));
    EXPECT_FALSE(query.firstSight(""));  // a row without an id is never taken
    EXPECT_TRUE(query.advance(1));
    EXPECT_EQ(query.page(), 2);
    query.restart();
    EXPECT_EQ(query.page(), 1);
    EXPECT_TRUE(query.firstSight("1"));
}

}  // namespace
