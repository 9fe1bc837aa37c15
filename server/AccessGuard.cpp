/*
 * Counts wrong passwords and records which address holds which recorder number, and turns both
 * into verdicts for the caller. A password try first meets the standing lockouts and waits; only
 * one that passes them is judged and, if wrong, counted. A recorder request is held against the
 * blocks, then the binding, then the conflict record. The maps, the event's count and version_
 * share one mutex. Methods that announce a change leave their locked block first and then call
 * notify, which takes that mutex again.
 */
#include "server/AccessGuard.h"

#include <algorithm>

namespace server {

namespace {

std::string table_name(int table) {
    return "table " + std::to_string(table);
}

std::string address_name(const std::string& address) {
    return "address " + (address.empty() ? std::string("(in process)") : address);
}

}  // namespace

// With the default options the fourth failure costs 1 second, the fifth 2 and the ninth 32; the
// tenth is a lockout and does not come here.
std::chrono::milliseconds AccessGuard::delay_after(int failures) const {
    const int beyond = failures - options_.free_failures;
    if (beyond <= 0) return std::chrono::milliseconds(0);
    // The lockout comes long before the shift could overflow; the cap only
    // guards odd options.
    return options_.first_delay * (1LL << std::min(beyond - 1, 20));
}

// Needs mutex_ held by the caller. The text is empty unless this very failure starts a lockout, so
// a lockout is announced once.
std::string AccessGuard::count_failure(Failures& f, const std::string& what) {
    ++f.count;
    if (f.count >= options_.lockout_failures) {
        if (f.locked) return std::string();
        f.locked = true;
        f.locked_since = util::Clock::wall_seconds();
        ++version_;
        return "TD password locked out for " + what + " after " + std::to_string(f.count) +
               " wrong tries; the TD can lift it";
    }
    // Replaces the old wait rather than adding to it; a try is judged only after the old wait has
    // run out.
    f.wait_until = util::Clock::now() + delay_after(f.count);
    return std::string();
}

// Needs mutex_ held, like count_failure, but keeps one count for all sources and caps its wait.
std::string AccessGuard::count_event_failure() {
    Failures& f = event_failures_;
    const util::Clock::TimePoint now = util::Clock::now();
    // The quiet time is tested only when the next wrong try arrives, and a lockout is exempt, so
    // time alone does not end one. Tries refused for a wait or a lockout are not counted and do
    // not move last_failure.
    if (!f.locked && f.count > 0 && now - f.last_failure > options_.event_quiet_reset)
        f = Failures{};
    f.last_failure = now;
    ++f.count;
    if (f.count >= options_.event_lockout_failures) {
        // Reached when the server's own address, which passes the event's lockout, gives a wrong
        // password: the count grows but no second notice is sent.
        if (f.locked) return std::string();
        f.locked = true;
        f.locked_since = util::Clock::wall_seconds();
        ++version_;
        return "TD password locked out for every address but the server's own after " +
               std::to_string(f.count) + " wrong tries in all; the TD can lift it on the console";
    }
    const int beyond = f.count - options_.event_free_failures;
    if (beyond > 0) {
        // With the defaults the eleventh failure waits 1 second and the nineteenth 256; the
        // twentieth would wait 512 and is held to 300.
        f.wait_until = now + std::min<std::chrono::milliseconds>(
                                 options_.event_max_delay,
                                 options_.event_first_delay * (1LL << std::min(beyond - 1, 20)));
    }
    return std::string();
}

// The order is lockouts, waits, then the password. `correct` is not looked at until both have been
// passed, so a right password that comes too early gets the same answer as a wrong one and changes
// no count.
AccessGuard::PasswordAnswer AccessGuard::try_password(int table, const std::string& address,
                                                      bool correct) {
    std::vector<Notice> notices;
    PasswordAnswer answer;
    const bool own = own_address(address);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!own && event_failures_.locked)
            return {PasswordVerdict::LockedOut, std::chrono::seconds(0)};
        // Looks up with find, not operator[], so that a refused or a right try leaves no empty
        // entry behind. Table 0 has no count of its own.
        auto t = table != 0 ? table_failures_.find(table) : table_failures_.end();
        auto a = address_failures_.find(address);
        const Failures* known[] = {t != table_failures_.end() ? &t->second : nullptr,
                                   a != address_failures_.end() ? &a->second : nullptr};
        const util::Clock::TimePoint now = util::Clock::now();
        // The own address starts from now and so skips the event's wait, but the waits and
        // lockouts of its table and of the address itself still hold it below.
        util::Clock::TimePoint wait_until = own ? now : std::max(now, event_failures_.wait_until);
        for (const Failures* f : known) {
            if (f == nullptr) continue;
            // A lockout of either one outranks a wait of the other, so the caller is not told to
            // come back after a delay that would not help.
            if (f->locked) return {PasswordVerdict::LockedOut, std::chrono::seconds(0)};
            wait_until = std::max(wait_until, f->wait_until);
        }
        if (wait_until > now) {
            // Rounding up turns 1.2 seconds into 2, so a caller that waits the whole time given
            // does not come back too early.
            const auto wait = std::chrono::ceil<std::chrono::seconds>(wait_until - now);
            return {PasswordVerdict::Delayed, wait};
        }
        if (correct) {
            if (t != table_failures_.end()) table_failures_.erase(t);
            if (a != address_failures_.end()) address_failures_.erase(a);
            return {PasswordVerdict::Accepted, std::chrono::seconds(0)};
        }
        // One wrong try goes into up to three counts, and each may reach its limit at once, which
        // is why the notices are a list.
        if (table != 0) {
            std::string text = count_failure(table_failures_[table], table_name(table));
            if (!text.empty()) notices.push_back({NoticeKind::LockoutStarted, text});
        }
        std::string text = count_failure(address_failures_[address], address_name(address));
        if (!text.empty()) notices.push_back({NoticeKind::LockoutStarted, text});
        text = count_event_failure();
        if (!text.empty()) notices.push_back({NoticeKind::LockoutStarted, text});
        answer.verdict = PasswordVerdict::Wrong;
    }
    // The mutex is not recursive and notify locks it, so this must stay outside the block above.
    notify(notices);
    return answer;
}

// Returns a copy: tables by number, then addresses in string order, then the event. Counts that
// have not reached their limit are left out.
std::vector<AccessGuard::Lockout> AccessGuard::lockouts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Lockout> out;
    for (const auto& [table, f] : table_failures_) {
        if (f.locked)
            out.push_back({LockoutKind::Table, table, std::string(), f.count, f.locked_since});
    }
    for (const auto& [address, f] : address_failures_) {
        if (f.locked) out.push_back({LockoutKind::Address, 0, address, f.count, f.locked_since});
    }
    if (event_failures_.locked) {
        out.push_back({LockoutKind::Event, 0, std::string(), event_failures_.count,
                       event_failures_.locked_since});
    }
    return out;
}

bool AccessGuard::lift_event_lockout() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Tests the count and not the lock, so this also ends a wait or clears a few failures
        // before any lockout, and announces it in the same words.
        if (event_failures_.count == 0) return false;
        event_failures_ = Failures{};
        ++version_;
    }
    notify({{NoticeKind::LockoutLifted, "TD password lockout lifted for the event"}});
    return true;
}

bool AccessGuard::lift_table_lockout(int table) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = table_failures_.find(table);
        // A table that is merely waiting is not touched: its count and its delay stay.
        if (it == table_failures_.end() || !it->second.locked) return false;
        table_failures_.erase(it);
        ++version_;
    }
    notify({{NoticeKind::LockoutLifted, "TD password lockout lifted for " + table_name(table)}});
    return true;
}

bool AccessGuard::lift_address_lockout(const std::string& address) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = address_failures_.find(address);
        if (it == address_failures_.end() || !it->second.locked) return false;
        address_failures_.erase(it);
        ++version_;
    }
    notify(
        {{NoticeKind::LockoutLifted, "TD password lockout lifted for " + address_name(address)}});
    return true;
}

// Compares whole strings, so another spelling of the same address does not match. It reads only
// options_ and must not lock, because restore calls it with mutex_ held.
bool AccessGuard::own_address(const std::string& address) const {
    return std::find(options_.own_addresses.begin(), options_.own_addresses.end(), address) !=
           options_.own_addresses.end();
}

AccessGuard::RecorderAccess AccessGuard::check_recorder(int recorder, int table,
                                                        const std::string& address) {
    std::string new_asker;
    RecorderAccess access = RecorderAccess::Allowed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Comes before the binding, so a blocked address can neither claim a free recorder nor
        // show up in a conflict.
        if (blocked_.count(address) != 0) return RecorderAccess::Blocked;
        const std::int64_t now = util::Clock::wall_seconds();
        auto it = bindings_.find(recorder);
        if (it == bindings_.end()) {
            bindings_[recorder] = {recorder, table, address, now, false};
            ++version_;
            return RecorderAccess::Allowed;
        }
        // The holder's own requests leave everything as it is: the table, the time of the binding
        // and any conflict on record.
        if (it->second.address == address) return RecorderAccess::Allowed;
        RecorderConflict& c = conflicts_[recorder];
        // A zero count means that operator[] has just made the entry; the table and the first time
        // are set here once, while the fields below follow the latest request.
        if (c.requests == 0) {
            c.recorder = recorder;
            c.table = table;
            c.first_at = now;
        }
        c.bound_address = it->second.address;
        c.other_address = address;
        ++c.requests;
        c.last_at = now;
        c.refused = !options_.recorder_conflicts_warn_only;
        auto asker = std::find_if(c.askers.begin(), c.askers.end(),
                                  [&](const Asker& a) { return a.address == address; });
        // Moves the asker to the front with its count kept: if B asks while the list is A, B, C,
        // it becomes B, A, C. The count is read before the erase, which invalidates the iterator.
        Asker latest{address, 0, now};
        if (asker != c.askers.end()) {
            latest.requests = asker->requests;
            c.askers.erase(asker);
        } else {
            // Only an address new to the list is news: a device that keeps
            // asking from one address is reported once.
            new_asker =
                "recorder " + std::to_string(recorder) + " (" + table_name(table) +
                ") asked for from " + address_name(address) + " but bound to " +
                address_name(it->second.address) + ": " +
                (options_.recorder_conflicts_warn_only ? "served (warning only)" : "refused") +
                "; the TD can release the recorder";
            // Drops the oldest asker before the new one goes in, so the list does not exceed
            // kConflictAddresses.
            if (c.askers.size() >= kConflictAddresses) c.askers.pop_back();
        }
        ++latest.requests;
        c.askers.insert(c.askers.begin(), std::move(latest));
        // Grows for each conflicting request, also for those that send no notice, since the counts
        // a page shows have changed.
        ++version_;
        access = c.refused ? RecorderAccess::Refused : RecorderAccess::Warned;
    }
    if (!new_asker.empty()) notify({{NoticeKind::RecorderConflict, new_asker}});
    return access;
}

std::vector<AccessGuard::RecorderBinding> AccessGuard::recorder_bindings() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RecorderBinding> out;
    for (const auto& [recorder, b] : bindings_) out.push_back(b);
    return out;
}

std::vector<AccessGuard::RecorderConflict> AccessGuard::recorder_conflicts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RecorderConflict> out;
    for (const auto& [recorder, c] : conflicts_) out.push_back(c);
    return out;
}

bool AccessGuard::release_recorder(int recorder) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The sum runs both erases. With || the second would be skipped when a binding was found,
        // and the conflict would outlive the release.
        const bool had = (bindings_.erase(recorder) + conflicts_.erase(recorder)) > 0;
        if (!had) return false;
        ++version_;
    }
    notify({{NoticeKind::RecorderReleased,
             "recorder " + std::to_string(recorder) +
                 " released; its next request binds it to that address"}});
    return true;
}

AccessGuard::HandOutcome AccessGuard::hand_recorder(int recorder, int table,
                                                    const std::string& address) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (blocked_.count(address) != 0) return HandOutcome::Blocked;
        auto it = bindings_.find(recorder);
        // Nothing changes only if the address already holds the recorder by a hand-over and no
        // conflict is open. A holder by first request is written again as handed, and an open
        // conflict is always cleared.
        if (it != bindings_.end() && it->second.address == address && it->second.handed &&
            conflicts_.count(recorder) == 0) {
            return HandOutcome::SameHolder;
        }
        bindings_[recorder] = {recorder, table, address, util::Clock::wall_seconds(), true};
        conflicts_.erase(recorder);
        ++version_;
    }
    notify({{NoticeKind::RecorderHanded, "recorder " + std::to_string(recorder) + " (" +
                                             table_name(table) + ") handed by the TD to " +
                                             address_name(address)}});
    return HandOutcome::Handed;
}

AccessGuard::BlockOutcome AccessGuard::block_address(const std::string& address) {
    if (own_address(address)) return BlockOutcome::OwnMachine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // emplace does not overwrite, so a second block keeps the time of the first.
        if (!blocked_.emplace(address, util::Clock::wall_seconds()).second) {
            return BlockOutcome::AlreadyBlocked;
        }
        // Bindings of the address are left in place. They have no effect while the block stands,
        // because check_recorder tests it first, and they count again after unblock_address.
        ++version_;
    }
    notify({{NoticeKind::AddressBlocked, address_name(address) + " blocked by the TD"}});
    return BlockOutcome::Blocked;
}

bool AccessGuard::unblock_address(const std::string& address) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (blocked_.erase(address) == 0) return false;
        ++version_;
    }
    notify({{NoticeKind::AddressUnblocked, address_name(address) + " unblocked by the TD"}});
    return true;
}

bool AccessGuard::address_blocked(const std::string& address) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocked_.count(address) != 0;
}

std::vector<AccessGuard::BlockedAddress> AccessGuard::blocked_addresses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<BlockedAddress> out;
    for (const auto& [address, since] : blocked_) out.push_back({address, since});
    return out;
}

// A binding given here replaces one already held for the same recorder, and own addresses are
// dropped from the blocks. No notice is sent, and version_ grows by one for the whole call.
void AccessGuard::restore(const std::vector<RecorderBinding>& handed,
                          const std::vector<BlockedAddress>& blocked) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (RecorderBinding b : handed) {
        b.handed = true;
        bindings_[b.recorder] = b;
    }
    for (const auto& b : blocked) {
        if (!own_address(b.address)) blocked_[b.address] = b.since;
    }
    ++version_;
}

std::uint64_t AccessGuard::version() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return version_;
}

void AccessGuard::add_listener(Listener listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_.push_back(std::move(listener));
}

void AccessGuard::notify(const std::vector<Notice>& notices) {
    if (notices.empty()) return;
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Works on a copy so that the calls below run without the lock; a listener may then call
        // back into the guard without a deadlock. One added meanwhile sees only later notices.
        listeners = listeners_;
    }
    for (const auto& n : notices) {
        for (const auto& l : listeners) l(n);
    }
}

}  // namespace server
