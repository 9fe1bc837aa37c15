#include "server/LiveFeed.h"

#include "net/Protocol.h"
#include "util/Clock.h"

namespace server {

namespace {

std::int64_t wall_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool changes_results(const TableChange& c) {
    return c.outcome == Outcome::Accepted &&
           (c.message == msg::kBoardInput || c.message == msg::kClearInput);
}

}  // namespace

void LiveFeed::record(const std::vector<TableChange>& changes) {
    const std::int64_t now = util::Clock::wall_seconds();
    const std::int64_t now_us = wall_us();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++seq_;
        for (const auto& c : changes) {
            Table& t = tables_[c.table];
            t.activity.last_at = now;
            t.activity.changed_us = now_us;
            if (c.outcome == Outcome::Accepted && c.message == msg::kBoardDetail) {
                t.activity.last_board = c.board;
            }
            t.changed_seq = seq_;
            if (changes_results(c)) results_seq_ = seq_;
        }
    }
    changed_.notify_all();
    tell_listener();
}

void LiveFeed::guard_changed() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        guard_seq_ = ++seq_;
    }
    changed_.notify_all();
    tell_listener();
}

void LiveFeed::seed(const std::map<int, std::int64_t>& last_at) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [table, at] : last_at) {
        Table& t = tables_[table];
        if (t.activity.last_at < at) t.activity.last_at = at;
    }
}

std::uint64_t LiveFeed::seq() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seq_;
}

LiveFeed::Activity LiveFeed::activity(int table) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tables_.find(table);
    return it == tables_.end() ? Activity{} : it->second.activity;
}

LiveFeed::Changes LiveFeed::changes_since(std::uint64_t seen) const {
    Changes c;
    c.seq = seq_;
    c.stopped = stopped_;
    if (seq_ == seen) return c;
    for (const auto& [number, t] : tables_) {
        if (t.changed_seq > seen) c.tables.push_back(number);
    }
    c.results = results_seq_ > seen;
    c.guard = guard_seq_ > seen;
    return c;
}

LiveFeed::Changes LiveFeed::wait(std::uint64_t seen, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return stopped_ || seq_ != seen; });
    return changes_since(seen);
}

void LiveFeed::set_listener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(listener_mutex_);
    listener_ = std::move(listener);
}

void LiveFeed::tell_listener() {
    std::lock_guard<std::mutex> lock(listener_mutex_);
    if (listener_) listener_();
}

void LiveFeed::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

}  // namespace server
