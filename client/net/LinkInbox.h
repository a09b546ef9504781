#pragma once

#include "client/net/Deframer.h"
#include "client/net/InboundQueue.h"

#include <atomic>
#include <mutex>
#include <string>

namespace net {

// The receive side of a typed link: deframes what the transport delivers, queues the bodies
// with the read's stamp, and keeps the last link-login reply for the connect thread.
class LinkInbox {
  public:
    explicit LinkInbox(std::size_t maxBody = Deframer::kMaxBody) : deframer_(maxBody) {}
    // Runs on the transport's thread. `stamp` is computed once per read.
    void receive(const char* data, std::size_t length, const Stamp& stamp);

    InboundBatch takeAll() { return queue_.takeAll(); }
    void recycle(InboundBatch&& spent) { queue_.recycle(std::move(spent)); }
    // A new connection: a partial frame or a bad length header of the old one is forgotten.
    void reset();
    // While off, bodies still set the reply but are not queued for the consumer (a re-login
    // through the login server is not the link's own server speaking).
    void setQueueing(bool on) { queueing_ = on; }
    bool replyArrived() const;
    // A login reply with any other status came since the flags were cleared.
    bool refusalArrived() const;
    void clearReplyFlag();
    std::string lastLoginReply() const;

  private:
    void noteLoginReply(std::string_view body);

    std::mutex receiveMutex_;
    Deframer deframer_;
    InboundQueue queue_;
    mutable std::mutex replyMutex_;
    std::string lastReply_;
    bool replyFlag_ = false;
    bool refusalFlag_ = false;
    std::atomic<bool> queueing_{true};
};

}  // namespace net
