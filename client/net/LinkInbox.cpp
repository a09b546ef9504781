/*
 * Deframes each read into bodies under one lock and queues them with the read's stamp while
 * queueing is on. Login replies are recorded behind a separate lock, which the flag queries take
 * alone.
 */
#include "client/net/LinkInbox.h"

#include "client/net/TextSplit.h"

namespace net {

void LinkInbox::receive(const char* data, std::size_t length, const Stamp& stamp) {
    std::lock_guard lock(receiveMutex_);
    queue_.addInPlace([&](InboundBatch& queued) {
        deframer_.feed(data, length, [&](std::string_view body) {
            // Both tests need "loginresult@status:", whose ":" quote bodies seldom hold.
            if (containsAround(body, "loginresult@status:", 18)) noteLoginReply(body);
            if (queueing_) queued.add(stamp, body);
        });
    });
}

void LinkInbox::noteLoginReply(std::string_view body) {
    // Only a status-1 body is kept as the reply. Any other body starting with the status key marks
    // a refusal. A status-1 body leaves the refusal flag as it was.
    if (contains(body, "loginresult@status:1")) {
        std::lock_guard replyLock(replyMutex_);
        lastReply_.assign(body);
        replyFlag_ = true;
    } else if (body.starts_with("loginresult@status:")) {
        std::lock_guard replyLock(replyMutex_);
        refusalFlag_ = true;
    }
}

bool LinkInbox::replyArrived() const {
    std::lock_guard lock(replyMutex_);
    return replyFlag_;
}

void LinkInbox::reset() {
    std::lock_guard lock(receiveMutex_);
    deframer_.reset();
}

bool LinkInbox::refusalArrived() const {
    std::lock_guard lock(replyMutex_);
    return refusalFlag_;
}

void LinkInbox::clearReplyFlag() {
    std::lock_guard lock(replyMutex_);
    replyFlag_ = false;
    refusalFlag_ = false;
}

std::string LinkInbox::lastLoginReply() const {
    std::lock_guard lock(replyMutex_);
    return lastReply_;
}

}  // namespace net
