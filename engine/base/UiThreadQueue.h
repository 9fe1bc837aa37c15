#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Hands work from any thread to the UI thread, in posting order. A mutex, a
// vector and a swap: drain() takes the whole batch under the lock and runs
// it outside, so a function may post again (it runs in the next drain) and a
// slow function never blocks the posting threads.
class UiThreadQueue {
public:
    using Task = std::function<void()>;

    // The process-wide queue the director drains once per loop turn.
    static UiThreadQueue& instance();

    void post(Task task);
    // Runs what was queued before the call; returns how many ran.
    std::size_t drain();
    bool empty() const;

    // Called after a post that found the queue empty, on the posting thread,
    // outside the lock; the director installs one that wakes its event loop.
    // Must itself be thread-safe.
    void set_wake(std::function<void()> wake);

private:
    mutable std::mutex mutex_;
    std::vector<Task> pending_;
    std::function<void()> wake_;
};

}  // namespace engine
