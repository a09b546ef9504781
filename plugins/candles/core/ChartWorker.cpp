/*
 * Runs posted jobs one at a time, in order, on a thread it owns: post queues a job under the mutex
 * and wakes run, which takes the front job and calls it outside the lock.
 */
#include "plugins/candles/core/ChartWorker.h"

#include <pthread.h>

namespace candles {

// thread_ is declared last, so the mutex, queue and flag exist before the thread starts run.
ChartWorker::ChartWorker()
    : thread_([this] {
          pthread_setname_np(pthread_self(), "chart-worker");  // for ps, top and thread counts
          run();
      }) {}

ChartWorker::~ChartWorker() {
    stop();
}

bool ChartWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void ChartWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // The join is skipped when stop runs on the worker thread itself, where joining would
    // deadlock.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ChartWorker::cancel() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(jobs_);
    }
    stop();  // the dropped jobs are destroyed here, outside the lock
}

void ChartWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // This returns only once the queue is empty, so stop lets the queued jobs finish
            // first.
            if (jobs_.empty()) return;  // stopping, and nothing left
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace candles
