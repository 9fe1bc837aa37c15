// The director's actions from the console: the same work as the terminal's
// TD commands, under the same lock and in one transaction each.
#include <arpa/inet.h>

#include <optional>

#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "server/RequestHandler.h"
#include "server/ServerTexts.h"
#include "util/Clock.h"

namespace server {

namespace {

// The form the listener gives a peer's address in, so that what the TD
// typed or picked compares equal to it; nullopt for anything else.
std::optional<std::string> canonical_address(const std::string& text) {
    char out[INET6_ADDRSTRLEN];
    unsigned char raw[sizeof(in6_addr)];
    for (int family : {AF_INET, AF_INET6}) {
        if (inet_pton(family, text.c_str(), raw) == 1 &&
            inet_ntop(family, raw, out, sizeof out) != nullptr) {
            return std::string(out);
        }
    }
    return std::nullopt;
}

TdActionResult action_result(bool done, std::string text) {
    TdActionResult r;
    r.done = done;
    r.text = std::move(text);
    return r;
}

const char* kNotWritten = "The database could not be written; nothing was changed.";

}  // namespace

TdActionResult RequestHandler::run_td_action(int table, int message,
                                             const std::function<void(Context&)>& action) {
    std::lock_guard<std::mutex> lock(mutex_);
    static const std::string kNoPeer;
    HandledRequest handled;
    Context c;
    c.peer = &kNoPeer;
    c.out = &handled;
    c.table = table;
    c.language = 1;
    TdActionResult result;
    if (event_.table(table) == nullptr) {
        result.text = "There is no table " + std::to_string(table) + ".";
        return result;
    }
    if (storage_.durability_lost()) {
        result.text = "The database could not be flushed to disk; restart the server.";
        return result;
    }
    if (!storage_.begin_batch()) {
        result.text = "The database is busy; try again.";
        return result;
    }
    action(c);
    if (handled.outcome == Outcome::StorageFailed || !storage_.commit_batch()) {
        storage_.rollback_batch();
        result.text = "The database could not be written; nothing was changed.";
        return result;
    }
    result.done = handled.outcome == Outcome::Accepted;
    if (!result.done) {
        result.text = JsonFunc_std::GetValue_str(&handled.answer, CommMsg_base::jsonkey_NotesText);
    }
    if (result.done) changes_.push_back(TableChange{table, message, 0, Outcome::Accepted});
    report_changes();
    return result;
}

TdActionResult RequestHandler::td_clear(int table, const std::string& boards, bool with_bidding) {
    std::string done;
    TdActionResult r = run_td_action(table, msg::kClearInput, [&](Context& c) {
        clear_or_cancel(c, boards, false, with_bidding, &done);
    });
    if (r.done) r.text = "Table " + std::to_string(table) + ": " + done + ".";
    return r;
}

TdActionResult RequestHandler::td_cancel(int table, const std::string& boards) {
    std::string done;
    TdActionResult r = run_td_action(table, msg::kClearInput, [&](Context& c) {
        clear_or_cancel(c, boards, true, false, &done);
    });
    if (r.done) r.text = "Table " + std::to_string(table) + ": " + done + ".";
    return r;
}

TdActionResult RequestHandler::td_acknowledge_call(int table) {
    TdActionResult r = run_td_action(table, msg::kCallTd, [&](Context& c) {
        if (!storage_.acknowledge_td_calls(c.table)) {
            refuse_storage(c);
            return;
        }
        accept(c, "TD call acknowledged");
    });
    if (r.done)
        r.text = "Table " + std::to_string(table) + ": the call for the TD is acknowledged.";
    return r;
}

TdActionResult RequestHandler::td_adjust(const StoredAdjustment& a) {
    TdActionResult r = run_td_action(a.table, msg::kClearInput, [&](Context& c) {
        if (!storage_.put_adjustment(a)) {
            refuse_storage(c);
            return;
        }
        accept(c, "adjusted score");
    });
    if (r.done) {
        r.text = "Table " + std::to_string(a.table) + ", board " + std::to_string(a.board) + ": " +
                 ServerTexts::adjustment_text(a) + ".";
    }
    return r;
}

TdActionResult RequestHandler::td_remove_adjustment(int table, int board) {
    TdActionResult r = run_td_action(table, msg::kClearInput, [&](Context& c) {
        if (!storage_.remove_adjustment(table, board)) {
            refuse_storage(c);
            return;
        }
        accept(c, "adjusted score removed");
    });
    if (r.done) {
        r.text = "Table " + std::to_string(table) + ", board " + std::to_string(board) +
                 ": the table's own result counts again.";
    }
    return r;
}

TdActionResult RequestHandler::td_correct(int table, int board, const ResultEdit& edit,
                                          const std::string& reason) {
    std::string summary;
    TdActionResult r = run_td_action(table, msg::kClearInput, [&](Context& c) {
        const auto old = storage_.result(table, board);
        if (!old) {
            settle(c, Outcome::Refused, "no result to correct");
            JsonFunc_std::Add_str_(&c.out->answer, CommMsg_base::jsonkey_NotesText,
                                   "Table " + std::to_string(table) + " has no result on board " +
                                       std::to_string(board) + ".");
            return;
        }
        StoredResult corrected;
        std::vector<StoredCorrection> changes;
        const std::string error = ScoreAdjustments::correct(
            event_, *old, edit, reason, util::Clock::wall_seconds(), &corrected, &changes);
        if (!error.empty()) {
            settle(c, Outcome::Refused, "correction");
            JsonFunc_std::Add_str_(&c.out->answer, CommMsg_base::jsonkey_NotesText, error);
            return;
        }
        if (!storage_.correct_result(corrected, changes)) {
            refuse_storage(c);
            return;
        }
        for (const auto& ch : changes) {
            summary += (summary.empty() ? "" : ", ") + ch.field + " " + ch.old_value + " to " +
                       ch.new_value;
        }
        accept(c, "corrected");
    });
    if (r.done) {
        r.text = "Table " + std::to_string(table) + ", board " + std::to_string(board) +
                 " corrected: " + summary + ".";
    }
    return r;
}

TdActionResult RequestHandler::td_hand_recorder(int recorder, const std::string& address) {
    const std::string n = std::to_string(recorder);
    const int table = event_.table_of_recorder(recorder);
    if (table == 0) return action_result(false, "This event has no recorder " + n + ".");
    const auto to = canonical_address(address);
    if (!to) return action_result(false, "\"" + address.substr(0, 60) + "\" is not an address.");
    std::lock_guard<std::mutex> lock(mutex_);
    if (guard_.address_blocked(*to)) {
        return action_result(false, "Address " + *to + " is blocked: unblock it first.");
    }
    if (!storage_.put_recorder_holder({recorder, table, *to, util::Clock::wall_seconds()})) {
        return action_result(false, kNotWritten);
    }
    if (guard_.hand_recorder(recorder, table, *to) == AccessGuard::HandOutcome::SameHolder) {
        return action_result(false, "Recorder " + n + " is already handed to " + *to + ".");
    }
    return action_result(
        true, "Recorder " + n + " is handed to " + *to + ": every other address is refused it.");
}

TdActionResult RequestHandler::td_release_recorder(int recorder) {
    const std::string n = std::to_string(recorder);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!storage_.remove_recorder_holder(recorder)) return action_result(false, kNotWritten);
    if (!guard_.release_recorder(recorder)) {
        return action_result(false, "Recorder " + n + " has nothing to release.");
    }
    return action_result(true, "Recorder " + n + " is released: its next terminal binds it.");
}

TdActionResult RequestHandler::td_block_address(const std::string& address) {
    const auto a = canonical_address(address);
    if (!a) return action_result(false, "\"" + address.substr(0, 60) + "\" is not an address.");
    std::lock_guard<std::mutex> lock(mutex_);
    if (guard_.own_address(*a)) {
        return action_result(
            false, "Address " + *a + " is the console's own machine: it cannot be blocked.");
    }
    if (guard_.address_blocked(*a)) {
        return action_result(false, "Address " + *a + " is blocked already.");
    }
    if (!storage_.put_blocked_address({*a, util::Clock::wall_seconds()})) {
        return action_result(false, kNotWritten);
    }
    guard_.block_address(*a);
    return action_result(
        true, "Address " + *a + " is blocked: its terminals and its console are refused.");
}

TdActionResult RequestHandler::td_unblock_address(const std::string& address) {
    const std::string a = canonical_address(address).value_or(address.substr(0, 60));
    std::lock_guard<std::mutex> lock(mutex_);
    if (!guard_.address_blocked(a))
        return action_result(false, "Address " + a + " is not blocked.");
    if (!storage_.remove_blocked_address(a)) return action_result(false, kNotWritten);
    guard_.unblock_address(a);
    return action_result(true, "Address " + a + " is unblocked.");
}

}  // namespace server
