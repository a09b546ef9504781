/*
 * Checks the depth book, which holds bid and ask levels with their labels and is filled from
 * groups of five bracketed fields, each group ended by '@'. It also checks the worker that reads a
 * link each cycle and applies what arrived to its book. The worker then hands a copy of the book
 * to the window as a depth-book message or, in a gathering cycle, to the caller's list, tagged
 * with the link's number.
 */
#include "client/market/DepthFeedWorker.h"
#include "client/market/MarketMessages.h"

#include "common/TextCodec.h"
#include "tests/support/FakeLink.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

using market::DepthBook;

TEST(DepthBook, SetAndClearTheSameLevel) {
    DepthBook book;
    EXPECT_EQ(book.bids[0].label, common::gbk("买一"));
    EXPECT_EQ(book.asks[4].label, common::gbk("卖五"));
    // Each group reads level, operation, side, price, size: operation 1 sets, side 2 is the ask
    // side and side 1 the bid side, so the first group puts 45.52 and 7 on ask level 0.
    book.apply("[0][1][2][45.52][7]@[0][1][1][45.50][3]@[4][1][1][45.40][9]@[5][1][1][1][1]@");
    EXPECT_EQ(book.asks[0].price, "45.52");
    EXPECT_EQ(book.asks[0].size, "7");
    EXPECT_EQ(book.bids[0].price, "45.50");
    EXPECT_EQ(book.bids[4].size, "9");
    book.apply("[0][2][2][0][0]@[0][3][1][1][1]@");
    EXPECT_EQ(book.asks[0].price, "");
    EXPECT_EQ(book.asks[0].size, "");
    EXPECT_EQ(book.bids[0].price, "45.50");  // op 3 does nothing
    // A body with the status:-1 prefix is not applied, although its group on its own would clear
    // bid level 0.
    book.apply("status:-1 [0][2][1][0][0]@");
    EXPECT_EQ(book.bids[0].price, "45.50");
}

TEST(DepthFeedWorker, SendsTheBookAfterACycleWithMessagesAndResetsOnLoss) {
    std::vector<DepthBook> books;
    testing_support::RecordingSink window(
        [&](const testing_support::RecordedMessage& m) -> platform::LResult {
            if (m.message == market::kDepthBookMessage)
                books.push_back(*reinterpret_cast<const DepthBook*>(m.lParam));
            return 0;
        });
    testing_support::FakeLink link;
    market::DepthFeedWorker worker(window);
    EXPECT_FALSE(worker.runCycle());  // no link yet
    worker.setLink(&link);
    EXPECT_FALSE(worker.runCycle());
    link.push("[0][1][1][45.50][3]@");
    EXPECT_TRUE(worker.runCycle());
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].bids[0].price, "45.50");

    // Once the link is seen as lost, the book is emptied before the new group applies, so the
    // earlier bid at level 0 is gone while ask level 1 holds 45.60.
    link.setConnected(false);
    link.push("[1][1][2][45.60][1]@");
    EXPECT_TRUE(worker.runCycle());
    EXPECT_EQ(books.back().bids[0].price, "");  // reset before applying
    EXPECT_EQ(books.back().asks[1].price, "45.60");
}

TEST(DepthFeedWorker, AGatheringCycleAddsTheBookWithItsLinksTagInsteadOfSending) {
    testing_support::RecordingSink window;
    testing_support::FakeLink first, second;
    market::DepthFeedWorker worker(window);
    std::vector<platform::Message> gathered;
    // The number given to setLink becomes the wParam of each message gathered for that link: 5
    // here, then 6 after switching to the second link.
    worker.setLink(&first, 5);
    EXPECT_FALSE(worker.runCycle(gathered));
    first.push("[0][1][1][45.50][3]@");
    EXPECT_TRUE(worker.runCycle(gathered));
    worker.setLink(&second, 6);
    second.push("[0][1][1][12.00][1]@");
    EXPECT_TRUE(worker.runCycle(gathered));

    EXPECT_TRUE(window.messagesOf(market::kDepthBookMessage).empty());
    ASSERT_EQ(gathered.size(), 2u);
    EXPECT_EQ(gathered[0].message, market::kDepthBookMessage);
    EXPECT_EQ(gathered[0].wParam, 5u);
    EXPECT_EQ(gathered[1].wParam, 6u);
    EXPECT_EQ(reinterpret_cast<const DepthBook*>(gathered[1].lParam)->bids[0].price, "12.00");
}

}  // namespace
