#pragma once

#include <json/json.h>

#include <mutex>
#include <string>
#include <vector>

#include "server/AccessGuard.h"
#include "server/EventConfig.h"
#include "server/LiveFeed.h"
#include "server/Storage.h"

namespace server {

// What the director's console shows, as JSON for its page: the tables
// live, the lockouts and recorder conflicts, the results; and the exports.
// It reads through its own connection to the event's database, so that a
// page being drawn never holds up the terminals' requests. Safe from any
// thread: one reader at a time.
class ConsoleView {
public:
    ConsoleView(const EventConfig& event, Storage& storage, const LiveFeed& feed,
                const AccessGuard& guard);

    // The event, every table, the guard's lists and the time.
    Json::Value state();
    // Only the tables named, with the time, and with the guard's lists
    // (lockouts, recorder conflicts, blocked addresses) when asked.
    enum class Guard { With, Without };
    Json::Value tables(const std::vector<int>& numbers, Guard guard = Guard::With);
    Json::Value results();
    // Everything the results are built from, read in one transaction.
    struct StoredResults {
        std::vector<StoredResult> results;
        std::vector<StoredAdjustment> adjustments;
        std::vector<StoredCorrection> corrections;
    };
    StoredResults stored_results();
    std::string csv();
    std::string pbn();
    // The event's deals with their analyses, by board.
    std::vector<StoredDeal> deals();

private:
    Json::Value table_json(int table, const std::vector<AccessGuard::Lockout>& lockouts,
                           const std::vector<AccessGuard::RecorderConflict>& conflicts);
    Json::Value tray_json(int table, const Round& round, const std::set<int>& done);
    Json::Value guard_json(const std::vector<AccessGuard::Lockout>& lockouts,
                           const std::vector<AccessGuard::RecorderConflict>& conflicts,
                           const std::vector<AccessGuard::BlockedAddress>& blocked);
    std::string team_name(const std::string& id) const;

    const EventConfig& event_;
    Storage& storage_;
    const LiveFeed& feed_;
    const AccessGuard& guard_;
    std::mutex mutex_;
};

}  // namespace server
