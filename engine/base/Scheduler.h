#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/Clock.h"

namespace engine {

// Timers and per-frame updates of the UI thread, on util::Clock so that a
// test or the harness moves every timer forward at once. Not thread-safe:
// other threads hand work over through UiThreadQueue.
//
// Entries are keyed by (target, key); scheduling the same pair again
// replaces the entry. The target is only an identity, never dereferenced.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    enum class Repeat { Forever, Once };

    // Runs `fn` every `interval` seconds (0: once per tick), the first time
    // `delay` seconds after now, or only once with Repeat::Once.
    void schedule(const void* target, const std::string& key, Callback fn, float interval,
                  Repeat repeat = Repeat::Forever, float delay = -1);
    void schedule_once(const void* target, const std::string& key, Callback fn, float delay);
    // Runs `fn` on every tick with the seconds since the previous tick.
    void schedule_update(const void* target, Callback fn);

    void unschedule(const void* target, const std::string& key);
    void unschedule_update(const void* target);
    void unschedule_all(const void* target);
    bool is_scheduled(const void* target, const std::string& key) const;
    // Per-frame work exists: updates or timers of interval zero. The loop
    // then runs at the frame interval instead of sleeping.
    bool has_updates() const;

    // One pass: per-frame updates, then every timer that is due at the
    // clock's reading when the pass starts, in deadline order. A repeating
    // timer that fell behind (the clock was advanced) runs once for each
    // interval it missed, so advancing 30 s runs a 10 s timer three times.
    // Timers added by a handler do not fire in the same pass.
    void tick();

    // How long the loop may sleep before a timed timer falls due; nullopt
    // when none is scheduled. Per-frame work is has_updates()'s business.
    std::optional<util::Clock::Duration> time_until_next() const;

private:
    struct Entry {
        std::uint64_t id = 0;
        const void* target = nullptr;
        std::string key;
        // Shared so that a handler that unschedules itself does not destroy
        // the function it is running in.
        std::shared_ptr<Callback> fn;
        util::Clock::Duration interval{0};
        util::Clock::TimePoint next{};
        util::Clock::TimePoint last{};
        bool repeat = true;
        bool update = false;
        bool dead = false;
        std::uint64_t pass_fired = 0;
        bool every_pass() const { return repeat && interval.count() == 0; }
    };

    Entry* find(const void* target, const std::string& key);
    const Entry* find(const void* target, const std::string& key) const;
    void add(Entry e);
    void sweep();

    std::vector<Entry> entries_;
    std::uint64_t next_id_ = 1;
    int running_ = 0;
    std::uint64_t pass_ = 0;
};

}  // namespace engine
