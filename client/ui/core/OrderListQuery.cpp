/*
 * Walks through order states in sequence and hands the paging within each state to PagedQuery;
 * when one state finishes, it restarts paging on the next.
 */
#include "client/ui/core/OrderListQuery.h"

namespace ui {

void OrderListQuery::start(Scope scope) {
    scope_ = scope;
    states_ = scope == Scope::All ? std::vector<int>{2, 1, 3} : std::vector<int>{2};
    pages_.restart();
}

OrderListQuery::Next OrderListQuery::pageRead(const std::vector<std::string>& orderIds) {
    // Once every state is done, any further page answers Done.
    if (states_.empty()) return Next::Done;
    for (const std::string& id : orderIds) pages_.firstSight(id);
    switch (pages_.advance(orderIds.size())) {
        case PagedQuery::Next::Ask:
            return Next::Ask;
        case PagedQuery::Next::Wait:
            return Next::Wait;
        case PagedQuery::Next::Done:
            break;
    }
    // The finished state is dropped from the front, and the next one starts again from its first
    // page.
    states_.erase(states_.begin());
    pages_.restart();
    return states_.empty() ? Next::Done : Next::Ask;
}

}  // namespace ui
