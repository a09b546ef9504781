#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace candles {

// One long-lived thread for one kind of chart work (loading, folding, rendering a pane): jobs run
// in the order posted, one at a time. The window never joins it while it works; only stop() (and
// the destructor) does, after the window has released any job blocked in a send to it.
class ChartWorker {
  public:
    ChartWorker();
    ~ChartWorker();
    ChartWorker(const ChartWorker&) = delete;
    ChartWorker& operator=(const ChartWorker&) = delete;

    // Queues a job; false once stopped (the job is dropped).
    bool post(std::function<void()> job);
    // Runs the jobs already queued, then ends the thread. Idempotent.
    void stop();
    // Drops the jobs not yet started, lets a running one end, then ends the thread.
    void cancel();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace candles
