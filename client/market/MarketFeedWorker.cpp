#include "client/market/MarketFeedWorker.h"

#include "client/market/MarketMessages.h"
#include "client/market/QuoteRules.h"
#include "client/net/TextSplit.h"

#include <algorithm>

namespace market {
namespace {

// Quote bodies seldom hold a ":" or an "n"; the tests of every body look for those first.
bool isStatusRefusal(std::string_view body) {
    return net::containsAround(body, "status:-1", 6);
}
bool holdsContractList(std::string_view body) {
    return net::containsAround(body, "contractlist", 2);
}

}  // namespace

MarketFeedWorker::MarketFeedWorker(platform::MessageSink& window, net::LinkFeed& link,
                                   std::chrono::milliseconds staleAfter, Clock clock)
    : window_(window),
      link_(link),
      staleAfter_(staleAfter),
      clock_(std::move(clock)),
      lastHeard_(clock_()) {}

MarketFeedWorker::~MarketFeedWorker() {
    stop();
}

void MarketFeedWorker::start() {
    cycles_.start("market-link", [this] {
        runCycle();
        return kCycle;
    });
}

void MarketFeedWorker::stop() {
    cycles_.stop();
}

void MarketFeedWorker::runCycle() {
    runCycle(outgoing_);
    deliver();
}

void MarketFeedWorker::runCycle(std::vector<platform::Message>& gathered) {
    // The last cycle's messages are done with: its blocks' steps pointed into them.
    link_.recycleInbound(std::move(messages_));
    messages_ = link_.takeInbound();
    const net::InboundBatch& messages = messages_;
    const auto now = clock_();
    if (!messages.empty()) lastHeard_ = now;
    if (!link_.isConnected() && linkDown_ == 0) reportLinkDown();
    reportQuiet(now);

    for (const std::size_t i : withTicks_) entries_[i].block.clearTicks();
    withTicks_.clear();
    steps_.clear();

    for (const net::InboundMessage& message : messages) {
        const std::string_view body = message.body;
        if (isStatusRefusal(body)) continue;
        if (linkDown_ != 0 && link_.isConnected()) markLive();
        if (holdsContractList(body))
            applyContractList(body);
        else
            applyQuoteUpdate(message.stamp, body);
    }
    // The first drop at once, then one line a minute at most with what came since: a feed of
    // absurd values must not fill the log the trader's orders are written to.
    if (quotesDropped_ > droppedNoted_ &&
        (droppedNoted_ == 0 || now - droppedNotedAt_ >= kDropNoteEvery)) {
        note(std::to_string(quotesDropped_ - droppedNoted_) +
             " quote values past their bounds dropped");
        droppedNoted_ = quotesDropped_;
        droppedNotedAt_ = now;
    }
    publish(gathered);
}

// Only a link that is up can be silent: a lost one is down, which says more. A link that was
// down stays so until it speaks, so its silence before that is not counted.
void MarketFeedWorker::reportQuiet(std::chrono::steady_clock::time_point now) {
    const bool silent = linkDown_ == 0 && staleAfter_.count() > 0 &&
                        now - lastHeard_ >= staleAfter_ &&
                        (!trading_ || header_.productCode.empty() || trading_(header_.productCode));
    const platform::LParam seconds =
        silent ? std::chrono::duration_cast<std::chrono::seconds>(now - lastHeard_).count() : 0;
    if (seconds == quietShown_) return;
    quietShown_ = seconds;
    window_.send(kLinkQuietMessage, reinterpret_cast<platform::WParam>(&link_), seconds);
}

void MarketFeedWorker::note(const std::string& text) const {
    if (log_) log_("market", "link " + header_.productCode + ": " + text);
}

// A connected link that speaks is live again: every contract is sent once more as live.
void MarketFeedWorker::markLive() {
    linkDown_ = 0;
    for (Entry& entry : entries_) entry.updated = true;
}

void MarketFeedWorker::reportLinkDown() {
    linkDown_ = 1;
    for (const std::size_t i : tableOrder_) {
        Entry& entry = entries_[i];
        const QuoteRecord& quote = currentRecord(entry);
        {
            std::lock_guard lock(publishedMutex_);
            entry.published = quote;
        }
        entry.block.linkDown = 1;
        entry.block.link = &link_;
        entry.block.quote = quote;
        entry.block.clearTicks();
        outgoing_.push_back(
            {kQuoteBlockMessage, reinterpret_cast<platform::WParam>(&entry.block), 0});
    }
    deliver();
}

// The cycle's quote blocks go to the window in one hand-over, each still its own message.
void MarketFeedWorker::deliver() {
    window_.sendAll(outgoing_);
    outgoing_.clear();
}

bool MarketFeedWorker::takeFromSessionBudget() {
    if (sessionLeft_ == nullptr) return true;
    std::size_t left = sessionLeft_->load();
    while (left > 0 && !sessionLeft_->compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

void MarketFeedWorker::applyContractList(std::string_view body) {
    const auto list = net::parseContractList(body, kMaxContracts);
    if (!list) return;  // a short group spoils the whole message
    const std::size_t refusedBefore = contractsRefused_;
    contractsRefused_ += list->oversized + list->leftOut;
    if (list->productCode) header_.productCode = *list->productCode;
    if (list->secondAndThird) {
        header_.secondCode = list->secondAndThird->first;
        header_.thirdCode = list->secondAndThird->second;
    }
    // The window may read published quotes meanwhile: the index and entries change under the lock.
    std::unique_lock lock(publishedMutex_);
    for (const net::ContractRecord& contract : list->contracts) {
        const std::size_t found = index_.find(contract.code);
        if (found == CodeTable::kAbsent &&
            (entries_.size() >= kMaxContracts || !takeFromSessionBudget())) {
            ++contractsRefused_;
            continue;
        }
        contracts_[contract.code] = contract;
        if (found != CodeTable::kAbsent) {
            entries_[found].contract = contract;
            continue;
        }
        index_.insert(contract.code, entries_.size());
        entries_.emplace_back().contract = contract;
    }
    const auto noteRefused = [&] {
        if (contractsRefused_ > refusedBefore)
            note("contract list: " + std::to_string(contractsRefused_ - refusedBefore) +
                 " contracts left out (past the cap or with texts past their bounds)");
    };
    if (contracts_.empty()) {
        lock.unlock();
        noteRefused();
        return;
    }

    tableOrder_.clear();
    for (const auto& [code, contract] : contracts_) tableOrder_.push_back(index_.find(code));
    withTicks_.clear();
    for (Entry& entry : entries_) {
        entry.quote = QuoteRecord{};
        entry.quote.code = entry.contract.code;
        entry.quote.name = entry.contract.name;
        entry.live = LiveQuote{};
        entry.wide = false;
        entry.updated = false;
        entry.block = QuoteBlock{};
        entry.block.linkDown = linkDown_;
        entry.block.link = &link_;
        entry.block.store = &steps_;
    }
    lock.unlock();
    noteRefused();
    window_.send(kContractListMessage, reinterpret_cast<platform::WParam>(&header_),
                 reinterpret_cast<platform::LParam>(&contracts_));
}

// Inline: every quote update comes through here.
[[gnu::always_inline]] inline std::int32_t MarketFeedWorker::applyAssignment(
    Entry& entry, const net::QuoteAssignment& assignment, const net::Stamp& stamp) {
    entry.updated = true;
    if (!entry.wide && LiveQuote::fits(assignment)) {
        LiveQuote& live = entry.live;
        live.stamp = stamp;
        live.changeBits = 0;
        live.apply(assignment);
        return live.changeBits;
    }
    QuoteRecord& quote = currentRecord(entry);
    entry.wide = true;
    quote.stamp = stamp;
    quote.changeBits = 0;
    quote.apply(assignment, entry.live.numbers);
    return quote.changeBits;
}

void MarketFeedWorker::applyQuoteUpdate(const net::Stamp& stamp, std::string_view body) {
    // Consecutive groups are mostly of one contract: its entry is looked up once for them.
    PackedCode lastCode;
    std::string_view lastText;
    std::size_t lastEntry = CodeTable::kAbsent;
    bool looked = false;
    constexpr std::uint32_t kNoStamp = UINT32_MAX;
    std::uint32_t stampAt = kNoStamp;  // of this message in the step store, once a step needs it
    quotesDropped_ += net::forEachQuoteUpdate(body, [&](const net::QuoteAssignment& assignment) {
        // An absurd price would stay the day's high or low: it is dropped before it is applied.
        if (!quoteWithinBounds(assignment)) {
            ++quotesDropped_;
            return;
        }
        const PackedCode code = PackedCode::of(assignment.code);
        if (!looked || !code.sameWords(lastCode) ||
            (code.size > 16 && assignment.code != lastText)) {
            lastEntry = index_.find(assignment.code, code);
            lastCode = code;
            lastText = assignment.code;
            looked = true;
        }
        if (lastEntry == CodeTable::kAbsent) return;
        Entry& entry = entries_[lastEntry];
        const std::int32_t changeBits = applyAssignment(entry, assignment, stamp);
        QuoteBlock& block = entry.block;
        if (block.hasTicks) {
            // After the first tick every update is kept: the later ticks are made from them.
            if (stampAt == kNoStamp) {
                stampAt = static_cast<std::uint32_t>(steps_.stamps.size());
                steps_.stamps.push_back(stamp);
            }
            block.laterSteps.push_back({keptValue(assignment.value, body),
                                        static_cast<std::uint32_t>(assignment.value.size()),
                                        stampAt, assignment.key});
            return;
        }
        if (changeBits == 0) return;
        block.hasTicks = true;
        QuoteRecord& quote = currentRecord(entry);
        quote.updated = 1;
        block.firstTick = quote;
        withTicks_.push_back(lastEntry);
    });
}

void MarketFeedWorker::publish(std::vector<platform::Message>& gathered) {
    for (const std::size_t i : tableOrder_) {
        Entry& entry = entries_[i];
        if (!entry.updated) continue;
        entry.updated = false;
        QuoteRecord& quote = currentRecord(entry);
        quote.updated = 0;
        entry.block.linkDown = linkDown_;
        entry.block.link = &link_;
        entry.block.quote = quote;
        {
            std::lock_guard lock(publishedMutex_);
            entry.published = quote;
        }
        gathered.push_back(
            {kQuoteBlockMessage, reinterpret_cast<platform::WParam>(&entry.block), 0});
    }
}

// A value in the message stays where it is (the cycle's messages are kept); one that the walk
// made goes into the step store.
const char* MarketFeedWorker::keptValue(std::string_view value, std::string_view body) {
    const auto place = reinterpret_cast<std::uintptr_t>(value.data());
    const auto bodyStart = reinterpret_cast<std::uintptr_t>(body.data());
    if (place >= bodyStart && place - bodyStart + value.size() <= body.size()) return value.data();
    return steps_.madeValues.emplace_back(value).data();
}

QuoteRecord& MarketFeedWorker::currentRecord(Entry& entry) {
    if (!entry.wide) entry.live.update(entry.quote);
    return entry.quote;
}

QuoteRecord MarketFeedWorker::lastPublished(std::string_view code) const {
    // The index grows under this lock when a contract list arrives.
    std::lock_guard lock(publishedMutex_);
    const std::size_t found = index_.find(code);
    if (found == CodeTable::kAbsent) return {};
    return entries_[found].published;
}

}  // namespace market
