#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

// An answer on its way that the UI thread can read itself while the loop
// holds a frame for it, so that no other thread has to be woken to carry
// it over: the answer's arrival wakes the thread that draws it, as it wakes
// a plain client. Only the UI thread calls it.
class AwaitedAnswer {
public:
    virtual ~AwaitedAnswer() = default;
    // Waits until `until` at most for the answer's bytes, reading what has
    // come without ever blocking on a read, and posts every message they
    // complete. Returns once something was posted, the connection ended,
    // or `until` passed.
    virtual void wait_on_ui_thread(std::chrono::steady_clock::time_point until) = 0;
    // The loop no longer holds a frame for it: whatever is still to come
    // must be read by a thread of its own.
    virtual void hand_off() = 0;
};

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
    // `reader`, when given, is how the UI thread may fetch that post itself
    // until then; it is handed off once the expectation ends.
    void expect_post(std::chrono::steady_clock::time_point deadline,
                     std::shared_ptr<AwaitedAnswer> reader = nullptr);
    void cancel_expected_post();
    // The deadline of the post on its way, if one is and it is not past.
    std::optional<std::chrono::steady_clock::time_point> expected_post() const;
    // The reader of the post on its way while it is expected, and (when
    // `deadline` is given) until when.
    std::shared_ptr<AwaitedAnswer> awaited_answer(
        std::chrono::steady_clock::time_point* deadline = nullptr) const;
    // Hands the reader off once its post came or its deadline passed; the
    // loop calls it on every turn, after the posts were run.
    void settle_awaited_answer();
    // `reader` gave up its connection: it is neither waited on nor handed
    // off any more.
    void forget_awaited_answer(const AwaitedAnswer* reader);

private:
    void post(Task task, bool answer);

    mutable std::mutex mutex_;
    std::vector<Task> pending_;
    std::function<void()> wake_;
    std::optional<std::chrono::steady_clock::time_point> expected_;
    std::shared_ptr<AwaitedAnswer> reader_;
};

}  // namespace engine
