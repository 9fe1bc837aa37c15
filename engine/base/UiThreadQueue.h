#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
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
    // A post that is not the answer a held frame waits for (background
    // work done): it leaves expect_post in force.
    void post_aside(Task task);
    // Runs what was queued before the call; returns how many ran.
    std::size_t drain();
    bool empty() const;

    // Called after a post that found the queue empty, on the posting thread,
    // outside the lock; the director installs one that wakes its event loop.
    // Must itself be thread-safe.
    void set_wake(std::function<void()> wake);

    // A post is on its way: a request went out whose answer reaches the UI
    // thread through this queue. Until `deadline` (real time) or the next
    // post, whichever comes first, the director may hold back a frame so
    // that one frame shows both the touch and its answer. Set it before the
    // request leaves, so that an answer faster than the send still ends it.
    void expect_post(std::chrono::steady_clock::time_point deadline);
    void cancel_expected_post();
    // The deadline of the post on its way, if one is and it is not past.
    std::optional<std::chrono::steady_clock::time_point> expected_post() const;

private:
    void post(Task task, bool answer);

    mutable std::mutex mutex_;
    std::vector<Task> pending_;
    std::function<void()> wake_;
    std::optional<std::chrono::steady_clock::time_point> expected_;
};

}  // namespace engine
