// WorkerThread on a std::thread: a due-ordered queue that the thread sleeps on. The thread starts
// with the first job: services make their worker when they are created, and most processes (a
// headless run, a test) never post to most of them.
#include "platform/worker_thread.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace sr {

struct WorkerThread::Impl {
    using Clock = std::chrono::steady_clock;

    void Run() {
        std::unique_lock lock(mutex);
        while (!stop) {
            if (jobs.empty()) {
                wake.wait(lock);
                continue;
            }
            // A multimap keeps equal keys in insertion order, so the first entry is the earliest
            // due and, among ties, the first posted.
            auto next = jobs.begin();
            if (Clock::now() < next->first) {
                // Waking proves nothing by itself; the loop looks again, so a job posted meanwhile
                // with an earlier time goes first.
                wake.wait_until(lock, next->first);
                continue;
            }
            std::function<void()> job = std::move(next->second);
            jobs.erase(next);
            // Unlocked while the job runs, so the job may call Post itself without deadlock.
            lock.unlock();
            job();
            job = nullptr;  // whatever it holds goes here, outside the lock
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::multimap<Clock::time_point, std::function<void()>> jobs;
    bool stop = false;
    std::thread thread;  // started by the first Post, under the mutex
};

WorkerThread::WorkerThread() : impl_(std::make_unique<Impl>()) {}

WorkerThread::~WorkerThread() {
    bool started = false;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stop = true;
        started = impl_->thread.joinable();
    }
    impl_->wake.notify_all();
    if (started) impl_->thread.join();
}

void WorkerThread::Post(float delaySeconds, std::function<void()> job) {
    using Clock = Impl::Clock;
    auto due =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<float>(delaySeconds > 0 ? delaySeconds : 0));
    {
        std::lock_guard lock(impl_->mutex);
        impl_->jobs.emplace(due, std::move(job));
        if (!impl_->thread.joinable())
            impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
    }
    impl_->wake.notify_all();
}

}  // namespace sr
