#include "engine/base/UiThreadQueue.h"

namespace engine {

UiThreadQueue& UiThreadQueue::instance() {
    // Never destroyed: receive threads may still post while the process exits.
    static UiThreadQueue* queue = new UiThreadQueue();
    return *queue;
}

void UiThreadQueue::post(Task task) {
    if (!task) return;
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool was_empty = pending_.empty();
        pending_.push_back(std::move(task));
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

void UiThreadQueue::set_wake(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
}

}  // namespace engine
