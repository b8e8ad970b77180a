// A thread of its own for work posted with a delay: jobs run there in due order. The simulated
// primary ad network answers from one, the remote-configuration service fetches on one.
//
// A browser page has no threads to give (the web build is single-threaded), so there the jobs run
// from the browser's event loop when due, between the game's frames: still outside the frame
// that posted them, as callers expect. Each build links one implementation
// (worker_thread/worker_thread.cpp, or web/worker_thread.cpp).
#pragma once

#include <functional>
#include <memory>

namespace sr {

class WorkerThread {
  public:
    WorkerThread();
    ~WorkerThread();  // jobs not yet due are dropped
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `job` on the thread after `delaySeconds`; jobs due at the same time run in posting
    // order.
    void Post(float delaySeconds, std::function<void()> job);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sr
