/*
 * Collects the messages that sockets post through the notification centre, so that a test can wait
 * for them and inspect them from its own thread. Each posted pointer is stored with the posting
 * thread's id and the state of the mark, under one mutex that every accessor takes. Lookups past
 * the end return a sentinel instead of failing.
 */
#include <chrono>

#include "engine/base/NotificationCenter.h"
#include "net/SocketInbox.h"
#include "net/Socket_wy.h"

namespace test_support {

SocketInbox::SocketInbox() {
    engine::NotificationCenter::instance().add_observer(this, Socket_wy::kNotificationName,
                                                        [this](void* object) { receive(object); });
}

SocketInbox::~SocketInbox() {
    engine::NotificationCenter::instance().remove_all_observers(this);
}

void SocketInbox::receive(void* object) {
    auto* msg = static_cast<CommMsg_kk*>(object);
    std::function<void(CommMsg_kk*)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = hook_;
    }
    // Runs without the mutex held, so a hook may block while the test still reads the inbox.
    if (hook) hook(msg);
    std::lock_guard<std::mutex> lock(mutex_);
    // The inbox owns the message from here on. marked_ is read after the hook, so a post held
    // there while mark() runs counts as after the mark.
    items_.push_back(Item{std::unique_ptr<CommMsg_kk>(msg), std::this_thread::get_id(), marked_});
    arrived_.notify_all();
}

bool SocketInbox::wait_for(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers messages that arrived before the call.
    return arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return items_.size() >= n; });
}

std::size_t SocketInbox::count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
}

int SocketInbox::id(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return i < items_.size() ? items_[i].msg->Get_yaMsgID() : -999;
}

std::int64_t SocketInbox::tag(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return i < items_.size() ? items_[i].msg->connection_tag() : -999;
}

std::thread::id SocketInbox::thread(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return i < items_.size() ? items_[i].thread : std::thread::id();
}

bool SocketInbox::after_mark(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return i < items_.size() && items_[i].after_mark;
}

const CommMsg_kk* SocketInbox::message(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return i < items_.size() ? items_[i].msg.get() : nullptr;
}

void SocketInbox::set_hook(std::function<void(CommMsg_kk*)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
}

void SocketInbox::mark() {
    std::lock_guard<std::mutex> lock(mutex_);
    marked_ = true;
}

}  // namespace test_support
