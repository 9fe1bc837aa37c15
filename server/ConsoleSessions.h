#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/AccessGuard.h"
#include "util/Clock.h"

namespace server {

// The director's logins to the console. A login with the event's TD
// password opens a session named by a random token (the cookie) with its
// own random token against cross-site requests (CSRF). Wrong passwords
// count against the source address in the access guard, which slows and
// then locks them out as it does for terminals. Neither the password nor
// a token is ever logged or kept anywhere but here, in memory: a restarted
// server asks for the password again. Safe from any thread.
class ConsoleSessions {
public:
    struct Options {
        // A session unused for this long is forgotten.
        std::chrono::minutes idle_limit{12 * 60};
        // The oldest session makes room beyond this.
        std::size_t max_sessions = 32;
    };

    enum class Verdict { Accepted, Wrong, Delayed, LockedOut };
    struct Login {
        Verdict verdict = Verdict::Wrong;
        std::string token;             // Accepted: the session cookie's value
        std::chrono::seconds wait{0};  // Delayed: until the next try is judged
    };

    ConsoleSessions(std::string td_password, AccessGuard& guard)
        : ConsoleSessions(std::move(td_password), guard, Options{}) {}
    ConsoleSessions(std::string td_password, AccessGuard& guard, Options options);

    Login log_in(const std::string& password, const std::string& address);
    // The session's CSRF token; nullopt when `token` names no live session.
    // Using a session keeps it alive.
    std::optional<std::string> csrf_of(const std::string& token);
    void log_out(const std::string& token);

    // Compares in time that depends on the lengths only.
    static bool same_text(const std::string& a, const std::string& b);
    // `bytes` random bytes from the kernel, as hex.
    static std::string random_token(std::size_t bytes);

private:
    struct Session {
        std::string csrf;
        util::Clock::TimePoint last_used;
    };
    void forget_stale(util::Clock::TimePoint now);

    const std::string password_;
    AccessGuard& guard_;
    Options options_;
    std::mutex mutex_;
    std::map<std::string, Session> sessions_;
};

}  // namespace server
