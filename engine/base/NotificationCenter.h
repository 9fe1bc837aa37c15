#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Observers registered by name; a post calls them synchronously on the
// posting thread. Safe to use from any thread.
//
// Handlers run outside the list lock, so a handler may post, observe or
// remove. Each registration has its own recursive lock held around its
// handler: once remove_all_observers(owner) returns, none of the owner's
// handlers is still running on another thread and none is called again. A
// handler may remove its own owner (same thread, no deadlock); two handlers
// on two threads that each remove the other's owner would wait for each
// other, so handlers should stay short and not wait on other handlers.
class NotificationCenter {
public:
    using Handler = std::function<void(void* object)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre. Never destroyed: detached threads may still
    // post while the process exits.
    static NotificationCenter& instance();

    void add_observer(const void* owner, const std::string& name, Handler handler);
    // Removes every registration of `owner`, whatever its name.
    void remove_all_observers(const void* owner);

    // Delivers `object` to every handler registered for `name`, in
    // registration order; returns how many received it. Ownership of the
    // object is the caller's business: when this returns 0 nobody took it.
    int post(const std::string& name, void* object);

    // How many registrations exist for `name` (for diagnostics and tests).
    int observer_count(const std::string& name) const;

private:
    struct Registration {
        const void* owner;
        std::string name;
        Handler handler;
        std::recursive_mutex call_mutex;
        bool removed = false;  // guarded by call_mutex
    };

    mutable std::mutex list_mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace engine
