#include "engine/base/Scheduler.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace {

using Duration = util::Clock::Duration;

Duration seconds_to_duration(float s) {
    if (!(s > 0)) return Duration{0};
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

float duration_to_seconds(Duration d) {
    return std::chrono::duration<float>(d).count();
}

// A repeating timer that fell far behind catches up at most this often in
// one pass, so a tiny interval and a large advance cannot stall the loop.
constexpr int kMaxCatchUp = 100000;

}  // namespace

Scheduler::Entry* Scheduler::find(const void* target, const std::string& key) {
    for (Entry& e : entries_)
        if (!e.dead && e.target == target && e.key == key) return &e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const void* target, const std::string& key) const {
    for (const Entry& e : entries_)
        if (!e.dead && e.target == target && e.key == key) return &e;
    return nullptr;
}

void Scheduler::add(Entry e) {
    // Replacing marks the old entry dead and appends the new one, so a
    // timer rescheduled by a handler cannot fire again in the same pass.
    if (Entry* old = find(e.target, e.key)) old->dead = true;
    e.id = next_id_++;
    entries_.push_back(std::move(e));
    if (running_ == 0) sweep();
}

void Scheduler::schedule(const void* target, const std::string& key, Callback fn, float interval,
                         Repeat repeat, float delay) {
    if (!fn) return;
    Entry e;
    e.target = target;
    e.key = key;
    e.fn = std::make_shared<Callback>(std::move(fn));
    e.interval = seconds_to_duration(interval);
    e.repeat = repeat == Repeat::Forever;
    auto now = util::Clock::now();
    e.last = now;
    e.next = now + (delay >= 0 ? seconds_to_duration(delay) : e.interval);
    add(std::move(e));
}

void Scheduler::schedule_once(const void* target, const std::string& key, Callback fn,
                              float delay) {
    schedule(target, key, std::move(fn), 0, Repeat::Once, delay);
}

void Scheduler::schedule_update(const void* target, Callback fn) {
    if (!fn) return;
    Entry e;
    e.target = target;
    e.key = "\x01update";
    e.fn = std::make_shared<Callback>(std::move(fn));
    e.update = true;
    e.last = util::Clock::now();
    add(std::move(e));
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    if (Entry* e = find(target, key)) e->dead = true;
    if (running_ == 0) sweep();
}

void Scheduler::unschedule_update(const void* target) {
    unschedule(target, "\x01update");
}

void Scheduler::unschedule_all(const void* target) {
    for (Entry& e : entries_)
        if (e.target == target) e.dead = true;
    if (running_ == 0) sweep();
}

bool Scheduler::is_scheduled(const void* target, const std::string& key) const {
    return find(target, key) != nullptr;
}

bool Scheduler::has_updates() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return !e.dead && (e.update || e.every_pass()); });
}

void Scheduler::sweep() {
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

void Scheduler::tick() {
    const auto now = util::Clock::now();

    ++running_;
    // Entries appended by a handler lie beyond `limit` and wait for the
    // next pass. Indices, not references: a handler may grow the vector.
    const std::size_t limit = entries_.size();
    for (std::size_t i = 0; i < limit; ++i) {
        Entry& e = entries_[i];
        if (!e.update || e.dead) continue;
        // Each update measures from its own previous run, so one that starts
        // after the loop slept does not see the whole sleep as its first dt.
        const float dt = duration_to_seconds(now - e.last);
        e.last = now;
        std::shared_ptr<Callback> fn = e.fn;
        (*fn)(dt);
    }

    ++pass_;
    std::vector<int> fired(limit, 0);
    for (;;) {
        std::size_t best = limit;
        for (std::size_t i = 0; i < limit; ++i) {
            const Entry& e = entries_[i];
            if (e.update || e.dead) continue;
            // Interval zero: once per pass, whatever the clock did.
            const bool due = e.every_pass() ? e.pass_fired != pass_ : e.next <= now;
            if (!due) continue;
            if (best == limit || e.next < entries_[best].next) best = i;
        }
        if (best == limit) break;
        Entry& e = entries_[best];
        float elapsed = 0;
        if (e.every_pass()) {
            elapsed = duration_to_seconds(now - e.last);
            e.last = now;
            e.next = now;
            e.pass_fired = pass_;
        } else {
            elapsed = duration_to_seconds(e.next - e.last);
            e.last = e.next;
            if (!e.repeat) {
                e.dead = true;
            } else if (++fired[best] >= kMaxCatchUp) {
                // A timer that hit the catch-up bound resumes from now.
                e.next = now + e.interval;
            } else {
                e.next += e.interval;
            }
        }
        std::shared_ptr<Callback> fn = e.fn;
        (*fn)(elapsed);
    }
    --running_;
    if (running_ == 0) sweep();
}

std::optional<util::Clock::Duration> Scheduler::time_until_next() const {
    std::optional<util::Clock::TimePoint> soonest;
    for (const Entry& e : entries_) {
        if (e.dead || e.update || e.every_pass()) continue;
        if (!soonest || e.next < *soonest) soonest = e.next;
    }
    if (!soonest) return std::nullopt;
    auto gap = *soonest - util::Clock::now();
    return gap.count() > 0 ? std::chrono::duration_cast<Duration>(gap) : Duration{0};
}

}  // namespace engine
