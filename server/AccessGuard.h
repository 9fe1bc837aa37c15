#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "util/Clock.h"

namespace server {

// Who may try the TD password, and which address each recorder number
// belongs to. The request handler asks it on the batch thread; the
// director's console lists and lifts from its own threads. Every member is
// safe from any thread; listeners run outside the lock, on the thread that
// caused the change. Nothing here holds or reports a password: callers
// judge the password and pass only whether it was right.
//
// Wrong passwords are counted twice, for the table and for the source
// address, and a third time for the event as a whole: guesses spread over
// many addresses meet there. The first few cost nothing; after them each try must wait a
// delay that doubles with every further failure, and at the limit the table
// or the address is locked out until the TD lifts it. A try while a wait or
// a lockout stands is refused without being judged, so waiting is the only
// way through. A right password clears the table's and the address's
// counts. The event's count holds whatever the source address, and its
// wait and lockout hold every address but the director's own machine; a
// right password does not clear it (a guesser could wait for the TD), an
// hour without wrong tries does, and so does the TD on the console.
//
// A recorder number is bound to the address of its first request; a
// request for it from another address is a conflict, refused (or only
// reported, when the event says so) until the TD releases the recorder,
// after which the next request binds it afresh, or hands it to one of the
// addresses asking for it. A release is a race that a squatter asking every
// few milliseconds wins; a hand-over is not. Each recorder keeps one
// conflict, with a count and the latest few addresses only, so that a
// device cycling through thousands of addresses costs a few rows. An
// address the TD blocks is refused every recorder. First-use bindings live
// in memory; the TD's hand-overs and blocks are restored by the owner,
// which keeps them in the database.
class AccessGuard {
public:
    struct Options {
        // Wrong passwords in a row that cost no delay.
        int free_failures = 3;
        // The wait after the first failure beyond those; it doubles with
        // each further failure.
        std::chrono::milliseconds first_delay{1000};
        // Wrong passwords in a row that lock out the table or the address.
        int lockout_failures = 10;
        // A recorder used from a second address is reported but served.
        bool recorder_conflicts_warn_only = false;
        // The same for the event's count of wrong passwords.
        int event_free_failures = 10;
        std::chrono::milliseconds event_first_delay{1000};
        int event_lockout_failures = 30;
        // Its wait grows no further: the lockout, not a wait of hours, is
        // what stops a guesser, and the TD is never held up for long.
        std::chrono::milliseconds event_max_delay{std::chrono::minutes(5)};
        // The event's count starts afresh after this long without a wrong try.
        std::chrono::minutes event_quiet_reset{60};
        // The director's own machine, which the event's wait and lockout
        // never hold ("" is a request from within the process).
        std::vector<std::string> own_addresses = {"127.0.0.1", "::1", ""};
    };

    enum class PasswordVerdict {
        Accepted,   // right, and no wait or lockout stood in the way
        Wrong,      // judged and wrong (now counted)
        Delayed,    // not judged: the table or the address must wait
        LockedOut,  // not judged: the table or the address is locked out
    };
    struct PasswordAnswer {
        PasswordVerdict verdict = PasswordVerdict::Wrong;
        // Delayed: how long until the next try is judged (rounded up).
        std::chrono::seconds wait{0};
    };

    enum class LockoutKind { Table, Address, Event };
    struct Lockout {
        LockoutKind kind = LockoutKind::Table;
        int table = 0;        // for a table lockout
        std::string address;  // for an address lockout
        int failures = 0;
        std::int64_t since = 0;  // wall seconds
    };

    enum class RecorderAccess {
        Allowed,  // first request (now bound) or from the bound address
        Warned,   // another address, served because the event says so
        Refused,  // another address
        Blocked,  // an address the TD blocked, whatever it asks for
    };
    struct RecorderBinding {
        int recorder = 0;
        int table = 0;
        std::string address;
        std::int64_t since = 0;  // wall seconds
        bool handed = false;     // by the TD, not by a first request
    };
    // How many of the latest addresses a conflict names.
    static constexpr std::size_t kConflictAddresses = 5;
    struct Asker {
        std::string address;
        int requests = 0;
        std::int64_t last_at = 0;  // wall seconds
    };
    // One per recorder, whatever the number of addresses asking for it.
    struct RecorderConflict {
        int recorder = 0;
        int table = 0;
        std::string bound_address;
        std::string other_address;  // the latest address that asked
        int requests = 0;           // from every address but the bound one
        std::int64_t first_at = 0;
        std::int64_t last_at = 0;  // wall seconds
        bool refused = true;       // false: served with a warning only
        // The latest addresses that asked, newest first, at most
        // kConflictAddresses; `requests` of one that dropped out and came
        // back count from its return.
        std::vector<Asker> askers;
    };
    struct BlockedAddress {
        std::string address;
        std::int64_t since = 0;  // wall seconds
    };
    enum class HandOutcome { Handed, Blocked, SameHolder };
    enum class BlockOutcome { Blocked, AlreadyBlocked, OwnMachine };

    // What changed, for the log and for pages that show the state. The text
    // is English and names tables, recorders and addresses only.
    enum class NoticeKind {
        LockoutStarted,
        LockoutLifted,
        RecorderConflict,
        RecorderReleased,
        RecorderHanded,
        AddressBlocked,
        AddressUnblocked,
    };
    struct Notice {
        NoticeKind kind;
        std::string text;
    };
    using Listener = std::function<void(const Notice&)>;

    AccessGuard() : AccessGuard(Options{}) {}
    explicit AccessGuard(Options options) : options_(options) {}
    AccessGuard(const AccessGuard&) = delete;
    AccessGuard& operator=(const AccessGuard&) = delete;

    // Records one password try from `address` for `table` (0: a try that
    // belongs to no table, such as a console login; only the address
    // counts) whose password the caller found `correct` or not.
    PasswordAnswer try_password(int table, const std::string& address, bool correct);

    std::vector<Lockout> lockouts() const;
    // Each clears the count as well; false when nothing was locked out.
    bool lift_table_lockout(int table);
    bool lift_address_lockout(const std::string& address);
    // Clears the event's count as well, whether it was locked out, waiting
    // or neither; false when it held no failure.
    bool lift_event_lockout();

    // Binds on first use; see the class comment.
    RecorderAccess check_recorder(int recorder, int table, const std::string& address);
    std::vector<RecorderBinding> recorder_bindings() const;
    std::vector<RecorderConflict> recorder_conflicts() const;
    // Forgets the recorder's binding and its conflicts; false when it had
    // neither.
    bool release_recorder(int recorder);
    // Binds the recorder to `address` from now on and forgets its conflict:
    // the old holder's requests are refused as any other address's.
    HandOutcome hand_recorder(int recorder, int table, const std::string& address);
    // The director's own machine cannot be blocked: that would lock the TD
    // out of the console with no way back in.
    BlockOutcome block_address(const std::string& address);
    bool unblock_address(const std::string& address);
    bool address_blocked(const std::string& address) const;
    // The director's own machine: never held by the event's lockout, never
    // blocked.
    bool own_address(const std::string& address) const;
    std::vector<BlockedAddress> blocked_addresses() const;
    // The TD's hand-overs and blocks of an earlier run, before serving.
    void restore(const std::vector<RecorderBinding>& handed,
                 const std::vector<BlockedAddress>& blocked);

    // Grows by one with every change a page would show (lockouts, conflicts,
    // bindings, releases), so that a page can tell when to read again.
    std::uint64_t version() const;

    // Add before serving; each listener sees every notice.
    void add_listener(Listener listener);

private:
    struct Failures {
        int count = 0;
        util::Clock::TimePoint wait_until{};
        bool locked = false;
        std::int64_t locked_since = 0;
        util::Clock::TimePoint last_failure{};
    };

    // Under the lock: counts a failure and returns a notice text when it
    // starts a lockout.
    std::string count_failure(Failures& f, const std::string& what);
    std::chrono::milliseconds delay_after(int failures) const;
    std::string count_event_failure();
    void notify(const std::vector<Notice>& notices);

    Options options_;
    mutable std::mutex mutex_;
    std::map<int, Failures> table_failures_;
    std::map<std::string, Failures> address_failures_;
    Failures event_failures_;
    std::map<int, RecorderBinding> bindings_;
    std::map<int, RecorderConflict> conflicts_;  // by recorder
    std::map<std::string, std::int64_t> blocked_;
    std::uint64_t version_ = 0;
    std::vector<Listener> listeners_;
};

}  // namespace server
