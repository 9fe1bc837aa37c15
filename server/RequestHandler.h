#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bridge/BidList_data_zr.h"
#include "net/CommMsg_kk.h"
#include "server/AccessGuard.h"
#include "server/EventConfig.h"
#include "server/ScoreAdjustments.h"
#include "server/Storage.h"

namespace server {

// A request as it arrived: the message and the address of the peer that
// sent it (empty for requests handled in process).
struct IncomingRequest {
    const CommMsg_kk* message = nullptr;
    std::string peer;
};

// Whether a request was done. Everything that acts on it (the live feed,
// the console, the batch's savepoints) reads this; the log's words are for
// people and say the same thing in their own way.
enum class Outcome { Accepted, Refused, StorageFailed };

// What one request produced: the answer to send, its outcome, and what the
// log says about it (never the TD password or the join code). Out of a batch
// or a read, the answer may hold members written as text
// (CommMsg_base::written), for sending; handle() settles them into its tree.
struct HandledRequest {
    CommMsg_kk answer{0};
    int message = 0;
    int table = 0;
    int language = 0;
    Outcome outcome = Outcome::Refused;
    std::string log_text;
    // Group commit: the latest commit (CommitGate's number) that the answer
    // reports or may have read; it leaves only once that is durable. 0:
    // nothing to wait for.
    std::uint64_t commit = 0;
};

// What one handled request did at a table, for pages that show the tables
// live. `board` is key 25 when it is a number (0 otherwise).
struct TableChange {
    int table = 0;
    int message = 0;
    int board = 0;
    Outcome outcome = Outcome::Refused;
};

// The outcome of a director's action taken outside a terminal: whether it
// was done, and an English sentence saying what happened.
struct TdActionResult {
    bool done = false;
    std::string text;
};

// Turns one request into one answer. Everything the answer reports as done
// is committed to the storage before handle() returns. Safe to call from
// several threads: requests are handled one at a time, except reads given a
// reader of their own (try_handle_read), which touch only that reader, the
// event and the access guard.
class RequestHandler {
public:
    RequestHandler(const EventConfig& event, Storage& storage);

    HandledRequest handle(const CommMsg_kk& request, const std::string& peer = std::string());
    // Several requests in one storage transaction, so that one disk flush
    // commits them all; the answers are only valid, and only to be sent,
    // once this returns, and with group commit (a storage with a commit
    // gate) once await_durable has returned for them. If the commit fails
    // every answer becomes a storage refusal. Answers are in request order.
    std::vector<HandledRequest> handle_batch(const std::vector<IncomingRequest>& requests);
    // Group commit, on a thread of its own while the next batch is handled:
    // returns once every commit that `answers` (of one or more batches)
    // depend on is durable, one flush for them all, and then tells the
    // listeners what those batches did. If the flush fails, every answer
    // that depends on a commit not durable becomes a storage refusal and
    // those batches are never reported. Without a gate it does nothing.
    void await_durable(const std::vector<HandledRequest*>& answers);
    // Makes `answer` say that its request was not done because a write it
    // depends on could not be made durable.
    static void refuse_unflushed(HandledRequest* answer);
    // The storage's, for readers of the same file that must wait for it.
    const std::shared_ptr<CommitGate>& commit_gate() const { return storage_.commit_gate(); }
    // A request that only reads (reads_only()) handled at once on the
    // caller's thread: it sees only what is committed, and needs no turn in
    // the batch queue. With `reader` (Storage::open_reader on the same file,
    // the caller's own) it is read there, whatever a batch is doing, so it
    // never waits for a batch; without, only when no batch holds the
    // handler. With group commit the answer names the commit it may have
    // seen (HandledRequest::commit), and must not leave before that is
    // durable. False, with nothing done, for any other request, or
    // (without a reader) while a batch is handled.
    bool try_handle_read(const IncomingRequest& request, HandledRequest* out,
                         Storage* reader = nullptr);
    // A request that reads must read no other table's rows than its own,
    // except what only the director's actions and the deals write: its
    // answer waits for its own table's writes alone.
    static bool reads_only(int message);

    // Password lockouts and recorder addresses: what the TD sees and lifts.
    AccessGuard& access_guard() { return guard_; }

    // Called when a table calls the TD, once the call is durable: under the
    // handler's lock, or with group commit on await_durable's thread.
    void set_td_call_listener(std::function<void(int table)> listener) {
        td_call_listener_ = std::move(listener);
    }

    // Called once a batch or a director's action is durable, with every
    // table it touched: under the handler's lock, so it must be quick, or
    // with group commit on await_durable's thread; and for a read handled
    // through a reader, on that reader's thread without the lock. It must
    // be safe from any thread.
    void set_change_listener(std::function<void(const std::vector<TableChange>&)> listener) {
        change_listener_ = std::move(listener);
    }

    // The director's actions from the console. They do what 193 does with
    // the TD password (`boards` is a range text such as "1~3,5"), and
    // acknowledge a table's calls for the TD, each in its own transaction.
    TdActionResult td_clear(int table, const std::string& boards, bool with_bidding);
    TdActionResult td_cancel(int table, const std::string& boards);
    TdActionResult td_acknowledge_call(int table);
    // The TD's adjusted score for one table's board (replacing any before),
    // or its removal; and a correction of the table's result. Every report
    // reads them; the table is not sent back.
    TdActionResult td_adjust(const StoredAdjustment& adjustment);
    TdActionResult td_remove_adjustment(int table, int board);
    TdActionResult td_correct(int table, int board, const ResultEdit& edit,
                              const std::string& reason);
    // Who may use which recorder, kept in the database so that a restart
    // keeps it: a recorder handed to an address, a release (the next
    // request binds it), an address blocked from every recorder and from
    // the console, and lifted.
    TdActionResult td_hand_recorder(int recorder, const std::string& address);
    TdActionResult td_release_recorder(int recorder);
    TdActionResult td_block_address(const std::string& address);
    TdActionResult td_unblock_address(const std::string& address);

    // The event's deals and their analyses, for the hand records' own
    // thread: each call holds the handler's lock for one short write or read.
    std::vector<StoredDeal> stored_deals();
    // Replaces the event's deals; with BeforeAnyResult only while no table
    // has a result (played or cancelled), judged under the same lock as the
    // write, so that no result can come in between.
    enum class DealsReplace { Always, BeforeAnyResult };
    enum class DealsStored { Stored, ResultsIn, Failed };
    DealsStored store_deals(const std::vector<StoredDeal>& deals, DealsReplace when);
    bool store_analysis(const StoredDeal& deal);

    // The round a table plays now: the first round in which one of its
    // boards has no result yet, or the last round once all are in.
    int current_round(int table);

private:
    // One request being handled.
    struct Context {
        // What the request reads from: the handler's own storage in a batch,
        // a reader of the same file for a read handled beside the batch.
        // Only the handlers of reads_only() requests may be given a reader.
        Storage* storage = nullptr;
        const CommMsg_kk* request = nullptr;
        const std::string* peer = nullptr;
        int language = 0;
        int table = 0;
        HandledRequest* out = nullptr;
        // Said in the log line of whatever the request comes to.
        std::string warning;
    };

    // handle_batch() under the handler's lock.
    std::vector<HandledRequest> handle_locked(const std::vector<IncomingRequest>& requests);
    // False when a write failed (the request's writes are then undone).
    // What it did at the table goes into `changes`.
    bool handle_one(const IncomingRequest& request, HandledRequest* out, Storage& storage,
                    std::vector<TableChange>& changes);
    void dispatch(Context& c);

    void on_join(Context& c);             // msg::kRecorderSetting
    void on_movement(Context& c);         // msg::kMovementSheet
    void on_board_list(Context& c);       // msg::kBoardList
    void on_confirm_history(Context& c);  // msg::kHistoryCheck
    void on_recheck(Context& c);          // msg::kRecheck
    void on_lineup_get(Context& c);       // msg::kLineUpForm
    void on_lineup_set(Context& c);       // msg::kLineUpFilled
    void on_board(Context& c);            // msg::kBoardDetail
    void on_result(Context& c);           // msg::kBoardInput
    void on_call(Context& c);             // msg::kBid
    void on_undo(Context& c);             // msg::kUndo
    void on_partner_alert(Context& c);    // msg::kPartnerAlert
    void on_bid_times(Context& c);        // msg::kBidListWithTimes
    void on_call_td(Context& c);          // msg::kCallTd
    void on_clear(Context& c);            // msg::kClearInput
    void on_hand_record(Context& c);      // msg::kHandRecord
    // 193's work without the password: false after a refusal, else the
    // text for the players in `done_text`.
    bool clear_or_cancel(Context& c, const std::string& range_text, bool cancel_mode,
                         bool with_calls, std::string* done_text);
    TdActionResult run_td_action(int table, int message,
                                 const std::function<void(Context&)>& action);
    void report_changes();

    // Each path through a handler ends in exactly one of the calls below,
    // which set the request's outcome and its log text together; `detail`
    // and `reason` are the log's English.
    void settle(Context& c, Outcome outcome, const std::string& detail);
    void accept(Context& c, const std::string& detail = std::string());
    // Answers msg::kNotes with the picked text for a request that succeeded.
    void answer_note(Context& c, const std::string& bilingual, const std::string& detail);
    // Answers msg::kNotes with the picked text.
    void refuse(Context& c, const std::string& bilingual, const std::string& reason);
    void refuse_storage(Context& c);
    // The answer msg::kNotes with the picked text.
    void put_note(Context& c, const std::string& bilingual);
    bool check_td_password(Context& c);

    // The board of the table's current round, or a refusal (then nullptr).
    // `open_only` also refuses a board whose result is in.
    // `board` nullopt: a board number that was no whole number.
    const BoardInfo* board_in_play(Context& c, std::optional<int> board, bool open_only,
                                   const Round** round);
    // The open tray board named by key::kBoardNum, or a refusal (then nullptr).
    const BoardInfo* tray_board_in_play(Context& c, const Round** round);

    BidList_data_zr bidding_of(int table, int board);
    std::string bidding_text(int table, int board);

    void fill_board_list(Context& c, CommMsg_kk& answer);
    void fill_board_record(Context& c, CommMsg_kk& answer, const Round& round,
                           const BoardInfo& board);
    std::optional<LineUp> latest_lineup(Storage& storage, int table, int round);
    int round_in_play(Storage& storage, int table);
    // The name of a side at a table, or the sit-out text for an empty side.
    std::string side_name(const std::string& id, int language) const;

    const EventConfig& event_;
    Storage& storage_;
    std::mutex mutex_;
    AccessGuard guard_;
    std::function<void(int)> td_call_listener_;
    std::function<void(const std::vector<TableChange>&)> change_listener_;
    // What the batch did, reported once it is committed.
    std::vector<TableChange> changes_;
    // Tables whose TD call waits for the batch's commit to be reported.
    std::vector<int> td_calls_;
    // Group commit: what committed batches did, oldest first, each
    // reported once its commit is durable. Its own lock: the next batch
    // holds the handler's meanwhile.
    struct Unreported {
        std::uint64_t commit = 0;
        std::vector<TableChange> changes;
        std::vector<int> td_calls;
    };
    std::mutex unreported_mutex_;
    std::deque<Unreported> unreported_;
    // Group commit: for each table number, the latest commit that wrote
    // the table's rows, set before that commit can be seen. A read answers
    // from its own table's rows and from what only commits flushed at once
    // write (deals, the TD's lists), so it waits for this alone: a tablet
    // is not held up by the other tables' writes.
    std::vector<std::atomic<std::uint64_t>> table_commits_;
};

}  // namespace server
