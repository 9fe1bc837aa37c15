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
    post(std::move(task), false);
}

void UiThreadQueue::post(Task task, bool answer) {
    if (!task) return;
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
        batch.swap(pending_);
    }
    for (Task& t : batch) t();
    return batch.size();
}

bool UiThreadQueue::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.empty();
}

void UiThreadQueue::expect_post(std::chrono::steady_clock::time_point deadline) {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_ = deadline;
}

void UiThreadQueue::cancel_expected_post() {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_.reset();
}

std::optional<std::chrono::steady_clock::time_point> UiThreadQueue::expected_post() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (expected_ && *expected_ <= std::chrono::steady_clock::now()) return std::nullopt;
    return expected_;
}

void UiThreadQueue::set_wake(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
}

}  // namespace engine
