/*
 * Tests Deframer, which cuts a byte stream into bodies, and LinkInbox and InboundBatch, which sit
 * on it. A frame is two carets, a decimal length, two tildes and that many bytes. Reads are fed in
 * pieces and bodies come out through a callback, so the tests cover frames that span reads,
 * leading garbage, corrupt headers, buffer growth and shrinking, and an optional longest-body
 * limit. LinkInbox queues each body with its read's stamp and notes login replies and refusals.
 * Batches taken from it can be recycled or appended without losing order.
 */
#include "client/net/Deframer.h"
#include "client/net/LinkInbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using net::Deframer;

// Feeds the reads in order and returns every body delivered, with the read that completed it.
std::vector<std::pair<int, std::string>> deframe(const std::vector<std::string>& reads,
                                                 Deframer& deframer) {
    // Each body is paired with the index of the read whose bytes completed it.
    std::vector<std::pair<int, std::string>> bodies;
    for (size_t i = 0; i < reads.size(); ++i)
        deframer.feed(reads[i].data(), reads[i].size(), [&](std::string_view body) {
            bodies.emplace_back(static_cast<int>(i), body);
        });
    return bodies;
}

TEST(Deframer, CutsFramesAcrossAndWithinReads) {
    using Bodies = std::vector<std::pair<int, std::string>>;
    const std::string thirtyThree(33, '1');
    // A corrupt header throws away the rest of its read: in the non-digit case the valid frame
    // after it in the same read is lost too. An empty length text counts as 0. The length text may
    // be up to 32 characters, leading zeros included. Leftovers: "^^12" keeps 4 bytes and
    // "^^5~~hel" keeps 8.
    const struct {
        const char* name;
        std::vector<std::string> reads;
        Bodies bodies;
        size_t leftBuffered;
    } cases[] = {
        {"one frame", {"^^5~~hello"}, {{0, "hello"}}, 0},
        {"two frames in one read", {"^^2~~ab^^3~~cde"}, {{0, "ab"}, {0, "cde"}}, 0},
        {"split over three reads", {"^^1", "1~~hello", " world"}, {{2, "hello world"}}, 0},
        {"length zero", {"^^0~~^^1~~x"}, {{0, ""}, {0, "x"}}, 0},
        {"empty length text", {"^^~~^^1~~x"}, {{0, ""}, {0, "x"}}, 0},
        {"garbage before the start mark", {"junk^^2~~ok"}, {{0, "ok"}}, 0},
        {"no start mark at all", {"junk", "^^2~~ok"}, {{1, "ok"}}, 0},
        {"start mark split over reads", {"^^1~~a^", "^1~~b"}, {{0, "a"}, {1, "b"}}, 0},
        {"33-character length drops everything",
         {"^^" + thirtyThree + "~~x", "^^1~~y"},
         {{1, "y"}},
         0},
        {"32-character length with leading zeros",
         {"^^" + std::string(31, '0') + "5~~hello"},
         {{0, "hello"}},
         0},
        {"33-character length with leading zeros is corrupt",
         {"^^" + std::string(32, '0') + "5~~hello", "^^1~~y"},
         {{1, "y"}},
         0},
        {"non-digit length is corrupt", {"^^1a~~xyz^^1~~y"}, {}, 0},
        {"a lone tilde after the length is corrupt", {"^^5~x~hello^^1~~y"}, {}, 0},
        {"huge length is corrupt", {"^^99999999999999999999~~x", "^^1~~y"}, {{1, "y"}}, 0},
        {"header without end waits", {"^^12"}, {}, 4},
        {"body incomplete waits", {"^^5~~hel"}, {}, 8},
    };
    for (const auto& c : cases) {
        Deframer deframer;
        EXPECT_EQ(deframe(c.reads, deframer), c.bodies) << c.name;
        EXPECT_EQ(deframer.buffered(), c.leftBuffered) << c.name;
    }
}

TEST(Deframer, BufferDoublesFrom256AndStaysBoundedOnGarbage) {
    Deframer deframer;
    const std::string body(1000, 'q');
    const std::string frame = "^^1000~~" + body;
    std::vector<std::string> got;
    // The first 100 bytes fit in the initial 256.
    deframer.feed(frame.data(), 100, [&](std::string_view b) { got.emplace_back(b); });
    EXPECT_EQ(deframer.capacity(), 256u);
    deframer.feed(frame.data() + 100, frame.size() - 100,
                  [&](std::string_view b) { got.emplace_back(b); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], body);
    // The whole frame is 1008 bytes, so capacity doubles 256 to 512 to 1024, the first size that
    // holds it.
    EXPECT_EQ(deframer.capacity(), 1024u);

    // A start mark followed by endless bytes without "~~" cannot grow the buffer without bound.
    Deframer garbage;
    const std::string junk(4096, 'z');
    garbage.feed("^^", 2, [](std::string_view) {});
    for (int i = 0; i < 100; ++i) garbage.feed(junk.data(), junk.size(), [](std::string_view) {});
    // Bytes after a start mark that never reach "~~" are dropped, keeping the buffer small.
    EXPECT_LT(garbage.buffered(), 64u);
}

// A link's longest body bounds what it buffers: a longer frame is dropped as it streams in, never
// held whole, and the next frame after it is delivered.
TEST(Deframer, AFrameLongerThanTheLinksLongestIsDroppedUnread) {
    // 1000 is the longest body this link accepts.
    Deframer deframer(1000);
    std::vector<std::string> got;
    const auto feed = [&](const std::string& bytes) {
        deframer.feed(bytes.data(), bytes.size(), [&](std::string_view b) { got.emplace_back(b); });
    };
    feed("^^1000~~" + std::string(1000, 'a'));  // the longest a link may send: taken
    feed("^^5000~~" + std::string(100, 'b'));   // longer: dropped at its header
    // 100 bytes come with the header, plus 49 reads of 100, which is exactly the 5000 announced,
    // so the next read starts on a fresh frame.
    for (int i = 0; i < 49; ++i) {
        feed(std::string(100, 'b'));
        EXPECT_LT(deframer.capacity(), 2048u);
    }
    feed("^^3~~end");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), 1000u);
    EXPECT_EQ(got[1], "end");
}

// The storage a huge frame took is given back with the next read, whether the read that ended the
// frame ended there or already carried the start of the next frame.
TEST(Deframer, GivesTheStorageOfAHugeFrameBack) {
    // 3 << 20 is a body of 3 MiB.
    const std::string huge(3u << 20, 'q');
    const std::string frame = "^^" + std::to_string(huge.size()) + "~~" + huge;
    const struct {
        const char* name;
        std::string tail;  // of the read that ends the huge frame
        std::string next;  // the following read
    } cases[] = {
        {"the read ends with the frame", "", "^^5~~hello"},
        {"the read carries the next frame's start", "^^5~~he", "llo"},
        {"the read carries the next frame's header only", "^^5", "~~hello"},
    };
    for (const auto& c : cases) {
        Deframer deframer;
        std::vector<std::string> bodies;
        // Only the first 5 characters are kept, so the huge body is not copied.
        const auto keep = [&](std::string_view body) { bodies.emplace_back(body.substr(0, 5)); };
        const std::string read = frame + c.tail;
        deframer.feed(read.data(), read.size(), keep);
        EXPECT_GE(deframer.capacity(), huge.size()) << c.name;
        deframer.feed(c.next.data(), c.next.size(), keep);
        EXPECT_EQ(bodies, (std::vector<std::string>{"qqqqq", "hello"})) << c.name;
        // The next read returns capacity to the initial size, whichever of the three tails came
        // before it.
        EXPECT_EQ(deframer.capacity(), Deframer::kInitialCapacity) << c.name;
    }
}

TEST(LinkInbox, QueuesBodiesWithTheReadsStampAndKeepsTheLoginReply) {
    net::LinkInbox inbox;
    // The first body is exactly 20 bytes; both bodies get the single stamp of their read.
    const std::string read = "^^20~~loginresult@status:1^^3~~abc";
    inbox.receive(read.data(), read.size(), "20160701 09:30:05");
    EXPECT_TRUE(inbox.replyArrived());
    EXPECT_EQ(inbox.lastLoginReply(), "loginresult@status:1");
    const auto messages = inbox.takeAll();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].body, "loginresult@status:1");
    EXPECT_EQ(messages[1].body, "abc");
    EXPECT_EQ(messages[0].stamp, "20160701 09:30:05");
    EXPECT_EQ(messages[1].stamp, "20160701 09:30:05");
    EXPECT_TRUE(inbox.takeAll().empty());
    // The reply flag stays up until it is cleared explicitly.
    inbox.clearReplyFlag();
    EXPECT_FALSE(inbox.replyArrived());

    // A colon alone is no reply; a refusal is noted as one.
    const std::string quote = "^^24~~[X][startTime=06:00:00]@";
    inbox.receive(quote.data(), quote.size(), "20160701 09:30:06");
    EXPECT_FALSE(inbox.replyArrived());
    EXPECT_FALSE(inbox.refusalArrived());
    const std::string refusal = "^^21~~loginresult@status:-1";
    // status:-1 sets the refusal flag, not the reply flag.
    inbox.receive(refusal.data(), refusal.size(), "20160701 09:30:07");
    EXPECT_FALSE(inbox.replyArrived());
    EXPECT_TRUE(inbox.refusalArrived());
}

TEST(LinkInbox, ARecycledBatchCarriesTheNextReadsWhole) {
    net::LinkInbox inbox;
    const std::string first = "^^3~~abc^^2~~de";
    inbox.receive(first.data(), first.size(), "20160701 09:30:05");
    net::InboundBatch taken = inbox.takeAll();
    ASSERT_EQ(taken.size(), 2u);
    // The emptied batch goes back to the inbox for the next reads to fill.
    inbox.recycle(std::move(taken));
    const std::string second = "^^1~~f";
    inbox.receive(second.data(), second.size(), "20160701 09:30:06");
    const std::string third = "^^2~~gh";
    inbox.receive(third.data(), third.size(), "20160701 09:30:07");  // into the recycled one
    const net::InboundBatch next = inbox.takeAll();
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].body, "f");
    EXPECT_EQ(next[1].body, "gh");
    EXPECT_EQ(next[1].stamp, "20160701 09:30:07");
    EXPECT_TRUE(inbox.takeAll().empty());
}

}  // namespace

namespace {

// Copies stamp and body of each message into plain strings so whole batches can be compared.
std::vector<std::pair<std::string, std::string>> contentOf(const net::InboundBatch& batch) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const net::InboundMessage& m : batch)
        out.emplace_back(std::string(m.stamp.view()), std::string(m.body));
    return out;
}

TEST(InboundBatch, AppendedBatchesKeepEveryBodyAndStampInOrder) {
    net::InboundBatch first, second, queue;
    first.add("20160701 09:30:05", "abc");
    first.add("20160701 09:30:05", "");
    second.add("20160701 09:30:06", "defg");
    // Appending moves the content and leaves the source empty, and an empty body keeps its place.
    queue.append(std::move(first));   // taken over whole
    queue.append(std::move(second));  // placed after
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    const std::vector<std::pair<std::string, std::string>> want{
        {"20160701 09:30:05", "abc"}, {"20160701 09:30:05", ""}, {"20160701 09:30:06", "defg"}};
    EXPECT_EQ(contentOf(queue), want);
    // A batch emptied by append takes new messages, and appending it again puts them at the end,
    // index 3.
    first.add("20160701 09:30:07", "h");  // a batch emptied by an append is used again
    queue.append(std::move(first));
    EXPECT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[3].body, "h");
}

}  // namespace
