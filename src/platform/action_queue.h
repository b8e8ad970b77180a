// A first-in-first-out queue of callbacks, guarded by its own lock, through which work that
// arrives on other threads (ad-network events, remote-configuration continuations) reaches the
// main thread. Any thread may Enqueue; the main thread drains it once per frame. Callbacks run
// outside the lock, so a callback may enqueue more work: it runs in the same drain.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace sr {

class ActionQueue {
  public:
    using Action = std::function<void()>;

    void Enqueue(Action action) {
        std::lock_guard lock(mutex_);
        actions_.push_back(std::move(action));
    }

    [[nodiscard]] bool HasElements() const {
        std::lock_guard lock(mutex_);
        return !actions_.empty();
    }

    // Removes and returns the oldest callback; an empty one when the queue is empty.
    Action PopFront() {
        std::lock_guard lock(mutex_);
        if (actions_.empty()) return {};
        Action action = std::move(actions_.front());
        actions_.pop_front();
        return action;
    }

    // Runs callbacks until the queue is found empty. Main thread only.
    void Drain() {
        while (HasElements())
            if (Action action = PopFront()) action();
    }

  private:
    mutable std::mutex mutex_;
    std::deque<Action> actions_;
};

}  // namespace sr
