// A thread of its own for work posted with a delay: jobs run there in due order. The simulated
// primary ad network answers from one, the remote-configuration service fetches on one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace sr {

class WorkerThread {
  public:
    using Clock = std::chrono::steady_clock;

    WorkerThread() : thread_([this] { Run(); }) {}
    ~WorkerThread() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();  // jobs not yet due are dropped
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `job` on the thread after `delaySeconds`; jobs due at the same time run in posting
    // order.
    void Post(float delaySeconds, std::function<void()> job) {
        auto due =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<float>(delaySeconds > 0 ? delaySeconds : 0));
        {
            std::lock_guard lock(mutex_);
            jobs_.emplace(due, std::move(job));
        }
        wake_.notify_all();
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (jobs_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto next = jobs_.begin();
            if (Clock::now() < next->first) {
                wake_.wait_until(lock, next->first);
                continue;
            }
            std::function<void()> job = std::move(next->second);
            jobs_.erase(next);
            lock.unlock();
            job();
            job = nullptr;  // whatever it holds goes here, outside the lock
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<Clock::time_point, std::function<void()>> jobs_;
    bool stop_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace sr
