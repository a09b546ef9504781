#include "client/ui/core/OrderListQuery.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Scope = ui::OrderListQuery::Scope;
using Next = ui::OrderListQuery::Next;
using Request = ui::OrderListQuery::Request;

// One step: a page read (its order ids) or, when `ticks` is set, that many ticks of the 1 s
// timer; then what the query answers and what it asks for.
struct Step {
    std::vector<std::string> page;
    Next next;
    Request asking;
    int ticks = 0;
    bool askAgain = false;  // for ticks: whether the last tick asks the page due again
};

struct Scenario {
    const char* name;
    Scope scope;
    std::vector<Step> steps;
};

const Scenario kScenarios[] = {
    {"全部: working, filled and cancelled in turn, each until an empty page",
     Scope::All,
     {
         {{"A", "B"}, Next::Ask, {2, 2}},
         {{}, Next::Ask, {1, 1}},
         {{"C"}, Next::Ask, {1, 2}},
         {{}, Next::Ask, {3, 1}},
         {{}, Next::Done, {0, 1}},
     }},
    {"可撤: the working orders only",
     Scope::Cancellable,
     {
         {{"A"}, Next::Ask, {2, 2}},
         {{}, Next::Done, {0, 1}},
         {{"late"}, Next::Done, {0, 1}},  // a late page after the end asks nothing
     }},
    {"a repeated page waits for the page due; a second one in a row ends the state",
     Scope::All,
     {
         {{"A"}, Next::Ask, {2, 2}},
         {{"A"}, Next::Wait, {2, 2}},  // the first page again: page 2 may still come
         {{"B"}, Next::Ask, {2, 3}},   // it came
         {{"B"}, Next::Wait, {2, 3}},
         {{"A", "B"}, Next::Ask, {1, 1}},  // nothing new twice: on to the filled orders
     }},
    {"a page due that never comes is asked again on the second tick",
     Scope::Cancellable,
     {
         {{"A"}, Next::Ask, {2, 2}},
         {{"A"}, Next::Wait, {2, 2}},
         {{}, Next::Wait, {2, 2}, 1, false},
         {{}, Next::Wait, {2, 2}, 1, true},
         {{"B"}, Next::Ask, {2, 3}},
         {{}, Next::Wait, {2, 3}, 5, false},  // nothing is due: ticks ask nothing
     }},
};

TEST(OrderListQuery, Transitions) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        ui::OrderListQuery query;
        query.start(scenario.scope);
        EXPECT_EQ(query.asking(), (Request{2, 1}));
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            if (step.ticks > 0) {
                bool asked = false;
                for (int t = 0; t < step.ticks; ++t) asked = query.askAgain();
                EXPECT_EQ(asked, step.askAgain);
            } else {
                EXPECT_EQ(query.pageRead(step.page), step.next);
            }
            EXPECT_EQ(query.asking(), step.asking);
        }
    }
}

TEST(OrderListQuery, AStartForgetsTheOrdersSeenBefore) {
    ui::OrderListQuery query;
    query.start(Scope::Cancellable);
    EXPECT_EQ(query.pageRead({"A"}), Next::Ask);
    query.start(Scope::Cancellable);
    EXPECT_EQ(query.pageRead({"A"}), Next::Ask);  // new again in the new query
    EXPECT_EQ(query.asking(), (Request{2, 2}));
}

}  // namespace
