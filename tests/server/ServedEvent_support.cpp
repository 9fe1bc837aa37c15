#include "ServedEvent_support.h"

#include <chrono>

namespace servertest {

ServedEvent::ServedEvent(const std::string& address, server::ListenerOptions options,
                         server::EventConfig event, bool reads_at_once)
    : fixture_(std::move(event)), log_(nullptr) {
    options.address = address;
    options.port = kPort;
    listener_ = std::make_unique<server::Listener>(
        [this](const std::vector<server::IncomingRequest>& batch) {
            {
                std::unique_lock<std::mutex> lock(hold_mutex_);
                hold_cv_.wait(lock, [this] { return !held_; });
            }
            return fixture_.handler->handle_batch(batch);
        },
        log_, options);
    if (reads_at_once) {
        listener_->set_read_handler(
            [this](const server::IncomingRequest& request, server::HandledRequest* out) {
                return fixture_.handler->try_handle_read(request, out);
            });
    }
    std::string error;
    opened_ = listener_->open(&error);
    if (opened_) thread_ = std::thread([this] { listener_->run(); });
}

ServedEvent::~ServedEvent() {
    release_batches();
    listener_->stop();
    if (thread_.joinable()) thread_.join();
}

void ServedEvent::hold_batches() {
    std::lock_guard<std::mutex> lock(hold_mutex_);
    held_ = true;
}

void ServedEvent::release_batches() {
    {
        std::lock_guard<std::mutex> lock(hold_mutex_);
        held_ = false;
    }
    hold_cv_.notify_all();
}

bool wait_until(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace servertest
