/*
 * Delivers named posts to registered handlers. The list lock covers only work on the list itself;
 * post takes a snapshot under it and then calls each handler under that registration's own lock.
 * Removal first unlinks registrations and then flags them, which is how a post holding an older
 * snapshot learns of it.
 */
#include "engine/base/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter* centre = new NotificationCenter();
    return *centre;
}

void NotificationCenter::add_observer(const void* owner, const std::string& name, Handler handler) {
    // Calling an empty std::function throws, so one is never registered.
    if (!handler) return;
    auto registration = std::make_shared<Registration>();
    registration->owner = owner;
    registration->name = name;
    registration->handler = std::move(handler);
    std::lock_guard<std::mutex> lock(list_mutex_);
    // Duplicates are kept: the same owner and name added twice is called twice per post.
    registrations_.push_back(std::move(registration));
}

void NotificationCenter::remove_all_observers(const void* owner) {
    std::vector<std::shared_ptr<Registration>> removed;
    {
        std::lock_guard<std::mutex> lock(list_mutex_);
        // The stable form keeps the remaining observers in registration order, the order in which
        // post calls them.
        auto keep = std::stable_partition(registrations_.begin(), registrations_.end(),
                                          [owner](const auto& r) { return r->owner != owner; });
        // Moved out so that the call locks are taken after the list lock is released; a running
        // handler may itself need the list lock to finish.
        removed.assign(std::make_move_iterator(keep),
                       std::make_move_iterator(registrations_.end()));
        registrations_.erase(keep, registrations_.end());
    }
    // Taking each call lock waits for a handler that another thread is
    // running now; a post that already picked the registration up sees the
    // flag and skips it.
    for (const auto& r : removed) {
        std::lock_guard<std::recursive_mutex> call(r->call_mutex);
        r->removed = true;
    }
}

int NotificationCenter::post(const std::string& name, void* object) {
    // Shared pointers keep a handler alive while it runs, even if it removes itself. Observers
    // added during this post wait for the next one.
    std::vector<std::shared_ptr<Registration>> targets;
    {
        std::lock_guard<std::mutex> lock(list_mutex_);
        for (const auto& r : registrations_)
            if (r->name == name) targets.push_back(r);
    }
    int delivered = 0;
    for (const auto& r : targets) {
        std::lock_guard<std::recursive_mutex> call(r->call_mutex);
        // An earlier handler in this loop may have removed a later one: of two targets, if the
        // first removes the second's owner, the result is 1.
        if (r->removed) continue;
        r->handler(object);
        ++delivered;
    }
    return delivered;
}

int NotificationCenter::observer_count(const std::string& name) const {
    std::lock_guard<std::mutex> lock(list_mutex_);
    return static_cast<int>(std::count_if(registrations_.begin(), registrations_.end(),
                                          [&name](const auto& r) { return r->name == name; }));
}

}  // namespace engine
