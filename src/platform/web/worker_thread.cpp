// WorkerThread in a browser page, which has no threads: each job is a browser timer that runs
// it when due, from the event loop, between the game's frames. Timers of equal delay fire in the
// order they were set, so jobs due at the same time keep their posting order.
#include "platform/worker_thread.h"

#include <emscripten.h>

#include <cmath>

namespace sr {

struct WorkerThread::Impl {
    // Shared with the pending timers, which outlive the worker when it goes first.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

namespace {

struct PendingJob {
    std::shared_ptr<bool> alive;
    std::function<void()> job;
};

void RunPendingJob(void* data) {
    std::unique_ptr<PendingJob> pending(static_cast<PendingJob*>(data));
    if (*pending->alive) pending->job();
}

}  // namespace

WorkerThread::WorkerThread() : impl_(std::make_unique<Impl>()) {}

WorkerThread::~WorkerThread() {
    *impl_->alive = false;
}

void WorkerThread::Post(float delaySeconds, std::function<void()> job) {
    const int ms = delaySeconds > 0 ? static_cast<int>(std::lround(delaySeconds * 1000.0f)) : 0;
    // Owned by the timer from here: RunPendingJob takes it back.
    auto* pending = new PendingJob{impl_->alive, std::move(job)};
    emscripten_async_call(&RunPendingJob, pending, ms);
}

}  // namespace sr
