/*
 * Collects tasks from other threads and runs them in batches on the thread that calls drain.
 * Beside the queue it keeps a deadline for an awaited answer and the reader that is to fetch it;
 * posting an answer clears the deadline but leaves the reader until it is settled, forgotten or
 * replaced. One mutex guards all of this state, while tasks, the wake function and hand-offs run
 * after it is released.
 */
#include "engine/base/UiThreadQueue.h"

namespace engine {

UiThreadQueue& UiThreadQueue::instance() {
    // Never destroyed: receive threads may still post while the process exits.
    static UiThreadQueue* queue = new UiThreadQueue();
    return *queue;
}

void UiThreadQueue::post(Task task) {
    post(std::move(task), true);
}

void UiThreadQueue::post_aside(Task task) {
    // Leaves the expected deadline standing, since this task is not the awaited answer.
    post(std::move(task), false);
}

void UiThreadQueue::post(Task task, bool answer) {
    if (!task) return;
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Three posts before a drain wake the loop once, on the first.
        const bool was_empty = pending_.empty();
        pending_.push_back(std::move(task));
        if (answer) expected_.reset();
        // One wake per batch is enough: the loop drains everything queued.
        if (was_empty) wake = wake_;
    }
    if (wake) wake();
}

std::size_t UiThreadQueue::drain() {
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping leaves the queue empty, so a task posted by a running task wakes the loop again
        // and waits for the next drain.
        batch.swap(pending_);
    }
    for (Task& t : batch) t();
    return batch.size();
}

bool UiThreadQueue::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.empty();
}

void UiThreadQueue::expect_post(std::chrono::steady_clock::time_point deadline,
                                std::shared_ptr<AwaitedAnswer> reader) {
    std::shared_ptr<AwaitedAnswer> replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        expected_ = deadline;
        // Passing the reader already held only moves the deadline; it is not handed off.
        if (reader != reader_) {
            replaced = std::move(reader_);
            reader_ = std::move(reader);
        }
    }
    // A reader replaced while its answer was still owed must not leave it
    // unread.
    if (replaced) replaced->hand_off();
}

void UiThreadQueue::cancel_expected_post() {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_.reset();
}

std::optional<std::chrono::steady_clock::time_point> UiThreadQueue::expected_post() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A deadline that has passed reads as none, though it stays stored.
    if (expected_ && *expected_ <= std::chrono::steady_clock::now()) return std::nullopt;
    return expected_;
}

std::shared_ptr<AwaitedAnswer> UiThreadQueue::awaited_answer(
    std::chrono::steady_clock::time_point* deadline) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // On a null result the caller's deadline is left untouched.
    if (!reader_ || !expected_ || *expected_ <= std::chrono::steady_clock::now()) return nullptr;
    if (deadline != nullptr) *deadline = *expected_;
    return reader_;
}

void UiThreadQueue::settle_awaited_answer() {
    std::shared_ptr<AwaitedAnswer> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The reader stays only while a deadline lies ahead; once that is cleared or has passed,
        // the reader is handed off.
        if (!reader_ || (expected_ && *expected_ > std::chrono::steady_clock::now())) return;
        done = std::move(reader_);
    }
    // Outside the lock: handing off starts a thread, which may post.
    done->hand_off();
}

void UiThreadQueue::forget_awaited_answer(const AwaitedAnswer* reader) {
    // Declared before the lock so that it is destroyed after the unlock, which keeps a reader's
    // destructor from running under the mutex.
    std::shared_ptr<AwaitedAnswer> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    // Matching by identity keeps a reader that was already replaced from dropping its successor.
    if (reader_.get() == reader) gone = std::move(reader_);
}

void UiThreadQueue::set_wake(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A post that has already copied the previous function may still call it after this returns.
    wake_ = std::move(wake);
}

}  // namespace engine
