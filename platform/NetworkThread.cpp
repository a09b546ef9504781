/*
 * Starts one named thread running the shared io_context. The work guard is declared before the
 * thread, so run() has work from the start and does not return while idle. The destructor drops
 * the guard, stops the context and joins the thread.
 */
#include "platform/NetworkThread.h"

#include "platform/ThreadName.h"

namespace platform {

NetworkThread& NetworkThread::instance() {
    static NetworkThread network;
    return network;
}

NetworkThread::NetworkThread()
    : thread_([this] {
          nameThisThread(kName);
          io_.run();
      }) {}

NetworkThread::~NetworkThread() {
    work_.reset();
    io_.stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace platform
