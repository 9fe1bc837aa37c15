#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/BoardOne_InputData.h"
#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "bridge/CSeat_const.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class CommitGate;

// Board numbers, ascending and each once; count() answers as a set's does.
// A plain list, so that handing one on costs one allocation, not one a board.
struct BoardNumbers {
    std::vector<int> numbers;
    std::size_t count(int board) const {
        return std::binary_search(numbers.begin(), numbers.end(), board) ? 1 : 0;
    }
};

struct StoredCall {
    char code = 0;
    bool alert_self = false;
    bool alert_pd = false;
    std::int64_t at = 0;  // wall seconds
};

enum class ResultStatus { Played = 0, Cancelled = 1 };

struct StoredResult {
    int table = 0;
    int board = 0;
    int round = 0;
    // A bid, CBid_static::kPass for a passed-out board, kTdCancelled for a
    // board the TD cancelled.
    char contract = 0;
    char doubled = 0;
    int declarer = CSeat_const::kNoSeat;
    char lead = CCard_brg::kNoCard;
    int result = BoardOne_InputData::kNoResult;
    int ns_score = 0;
    ResultStatus status = ResultStatus::Played;
    std::int64_t at = 0;
};

// A score the TD set for one table's board instead of the table's own.
// Artificial: a share of the top for each side, set separately (60/40,
// 40/40, ...). Assigned: a contract, declarer and result that are scored
// and compared as if the table had played them.
enum class AdjustmentKind { Artificial = 1, Assigned = 2 };

struct StoredAdjustment {
    int table = 0;
    int board = 0;
    AdjustmentKind kind = AdjustmentKind::Artificial;
    int ns_percent = 50;  // artificial: 40, 50 or 60
    int ew_percent = 50;
    char contract = 0;  // assigned: as in StoredResult
    char doubled = 0;
    int declarer = CSeat_const::kNoSeat;
    int result = 0;
    int ns_score = 0;
    std::string reason;
    std::int64_t at = 0;
};

// One field of a table's result changed by the TD: the texts as shown
// before and after, why, and when. Every one is kept.
struct StoredCorrection {
    int table = 0;
    int board = 0;
    std::string field;  // "contract", "declarer", "lead" or "result"
    std::string old_value;
    std::string new_value;
    std::string reason;
    std::int64_t at = 0;
};

struct LineUp {
    std::string north, east, south, west;
};

// A table's calls for the TD that the TD has not acknowledged yet.
struct TdCallState {
    int open = 0;
    std::int64_t first_at = 0;  // wall seconds of the oldest open call
};

// The board a table opened last.
struct OpenedBoard {
    int board = 0;
    std::int64_t at = 0;
};

// A board's deal and, once the solver has run, its double-dummy analysis.
struct StoredDeal {
    int board = 0;
    std::string deal;    // PBN deal notation, North first
    bool dealt = false;  // dealt by this server rather than imported
    // 20 hexadecimal digits (seat N E S W, then strain C D H S NT), empty
    // until analysed.
    std::string tricks;
    int par_score = 0;  // North-South's
    std::string par_contract;
    bool analysed() const { return !tricks.empty(); }
};

// A recorder the TD handed to an address, and an address the TD blocked:
// kept so that a restart does not hand the recorders back to whoever asks
// first.
struct StoredRecorderHolder {
    int recorder = 0;
    int table = 0;
    std::string address;
    std::int64_t since = 0;
};
struct StoredBlockedAddress {
    std::string address;
    std::int64_t since = 0;
};

// The event's changing state in SQLite. Every write is its own transaction
// and is committed (WAL, synchronous FULL) before the call returns, so an
// answer sent after a successful write is never lost to a crash; only a
// batch begun with Flush::Later is durable later, through the commit gate.
// A write that fails leaves the database as it was and returns false.
class Storage {
public:
    // The layout of the tables this program reads and writes, kept in the
    // file (PRAGMA user_version). A file of an older layout is brought up to
    // this one when opened; a file of a newer one is refused untouched, since
    // this program could not keep what a later one added.
    static constexpr int kSchemaVersion = 2;

    // ":memory:" gives a private in-memory database.
    static std::unique_ptr<Storage> open(const std::string& path, std::string* error);
    // A connection that only reads a file another connection has opened with
    // open() (which made it WAL): its reads go on beside that one's writes
    // and see each commit once it is written, never one in progress; with
    // group commit that may be before it is durable (CommitGate). One
    // thread's own: it has no mutex.
    static std::unique_ptr<Storage> open_reader(const std::string& path, std::string* error);
    ~Storage();
    Storage(const Storage&) = delete;

    // Group commit, for the connection that handles the batches: makes the
    // gate through which its Flush::Later batches become durable. False
    // (with why) for a database in memory or a WAL file that cannot be
    // opened; batches then flush in their own commits. With it the WAL is
    // checkpointed beside the batches, not inside one's commit.
    bool group_commits(std::string* error);
    // Null without group commit.
    const std::shared_ptr<CommitGate>& commit_gate() const { return gate_; }
    // A batch made durable by a flush that failed may be lost: nothing
    // written through this connection can be promised any more.
    bool durability_lost() const;
    // Another connection to the same file, whose reads must not show a
    // commit before it is durable: end_read() waits for it.
    void follow_commits(std::shared_ptr<CommitGate> gate) { read_gate_ = std::move(gate); }

    Storage& operator=(const Storage&) = delete;

    // Ties the database to one event: the first run stores the name, later
    // runs refuse a database that belongs to another event.
    bool bind_event(const std::string& event_name, std::string* error);

    std::vector<StoredCall> calls(int table, int board);
    // `seq` must be the current number of calls: a duplicate is refused by
    // the key, so two racing writers cannot both append call n.
    bool append_call(int table, int board, int seq, const StoredCall& call);
    bool set_partner_alert(int table, int board, int seq);
    bool remove_call(int table, int board, int seq);
    // Whether the board's last call went by a fast undo (until its next call).
    bool set_fast_undone(int table, int board, bool undone);
    bool fast_undone(int table, int board);

    std::optional<StoredResult> result(int table, int board);
    std::vector<StoredResult> results(int table);
    // The boards with a result at `table`, played or cancelled: the round a
    // table plays is judged from these on every request, without reading
    // the results themselves. Inside a batch they are read once per table
    // and kept while no other connection writes (see begin_batch), as the
    // calls are.
    BoardNumbers boards_with_result(int table);
    std::vector<StoredResult> all_results();
    bool put_result(const StoredResult& result);
    // For each board: drop the result, and with `with_calls` the bidding.
    bool clear_boards(int table, const std::vector<int>& boards, bool with_calls);
    // Replaces each board's result with a cancelled one.
    bool cancel_boards(int table, const std::vector<StoredResult>& cancelled);

    // The TD's adjusted scores: one per table and board, replaced when set
    // again.
    bool put_adjustment(const StoredAdjustment& adjustment);
    bool remove_adjustment(int table, int board);
    std::vector<StoredAdjustment> adjustments();
    // Writes the corrected result and every changed field's record together.
    bool correct_result(const StoredResult& corrected,
                        const std::vector<StoredCorrection>& changes);
    // In the order they were made.
    std::vector<StoredCorrection> corrections();

    std::optional<LineUp> lineup(int table, int round);
    // Players usually stay in their seats: until a round's line-up is set,
    // the last one set before it stands.
    std::optional<LineUp> lineup_in_force(int table, int round);
    bool put_lineup(int table, int round, const LineUp& lineup);

    // A joined terminal can send these as fast as it likes: a round is
    // confirmed once (the first time stands) and a table has at most one
    // call open until the TD acknowledges it.
    bool record_confirmation(int table, int round, std::int64_t at);
    int confirmation_count(int table, int round);
    enum class TdCallRecord { Added, AlreadyOpen, Failed };
    TdCallRecord record_td_call(int table, std::int64_t at);
    // Marks every call of the table so far as seen by the TD.
    bool acknowledge_td_calls(int table);
    TdCallState td_call_state(int table);

    // One holder per recorder, replaced when handed again.
    bool put_recorder_holder(const StoredRecorderHolder& holder);
    bool remove_recorder_holder(int recorder);
    std::vector<StoredRecorderHolder> recorder_holders();
    bool put_blocked_address(const StoredBlockedAddress& blocked);
    bool remove_blocked_address(const std::string& address);
    std::vector<StoredBlockedAddress> blocked_addresses();

    std::optional<OpenedBoard> last_opened(int table);
    // For each table that has stored anything, the time of the latest of it.
    std::map<int, std::int64_t> last_activity();
    // The event the database belongs to; empty before bind_event.
    std::string event_name();

    // When the table first opened the board: the base of the first call's time.
    bool mark_opened(int table, int board, std::int64_t at);
    std::optional<std::int64_t> opened_at(int table, int board);

    // Replaces every deal of the event at once; the analyses go with them.
    bool put_deals(const std::vector<StoredDeal>& deals);
    std::vector<StoredDeal> deals();
    std::optional<StoredDeal> deal(int board);
    int deal_count();
    // Stores the analysis of `deal.board` only while that board still holds
    // the same deal, so an analysis that finishes after a new import is
    // dropped rather than attached to the wrong cards.
    bool put_analysis(const StoredDeal& deal);

    // A batch of writes committed together: one disk flush for all of them.
    // Inside a batch each write above still stands or falls as a whole
    // (they use savepoints), but nothing is durable before commit_batch,
    // or with Flush::Later (group commit only) before the commit gate has
    // flushed the number commit_gate()->visible() gives after it.
    enum class Flush { AtCommit, Later };
    bool begin_batch(Flush flush = Flush::AtCommit);
    bool commit_batch();
    void rollback_batch();
    // A read transaction: the reads between see one state of the database,
    // whatever another connection commits meanwhile. With follow_commits,
    // end_read() returns once what the reads saw is durable.
    bool begin_read();
    void end_read();
    // Rows changed through this connection so far: whether a request wrote.
    long long changes() const;
    // Savepoints around one request inside a batch.
    bool savepoint();
    void release_savepoint();
    void rollback_savepoint();

private:
    explicit Storage(sqlite3* db) : db_(db) {}
    static std::unique_ptr<Storage> connect(const std::string& path, int flags, std::string* error);
    class Statement;
    bool exec(const char* sql);
    void back_to_full_sync();
    // A fixed statement without rows (a savepoint, a commit) run from the
    // cache of prepared statements: sqlite3_exec compiles it each time, and
    // every request of a batch takes two of them.
    bool run_prepared(const char* sql);
    // SQLite's count of changes to the file, by this connection or any other.
    unsigned data_version();
    // What boards_with_result and calls keep is no longer known to hold:
    // for one table, one board's calls, or everything.
    void forget_boards_with_result(int table);
    void forget_calls(int table, int board);
    void forget_kept();
    std::optional<int> schema_version();
    bool migrate(const std::string& path, std::string* error);
    // The prepared statement of `sql`, made once and reused. A text that
    // lives as long as the program is found by its address, without
    // building and comparing a copy of it on every request.
    sqlite3_stmt* prepared(const std::string& sql);
    sqlite3_stmt* prepared(const char* sql);

    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> statements_;
    // The same statements again, by the address of their literal text.
    std::unordered_map<const char*, sqlite3_stmt*> fixed_statements_;
    // boards_with_result's and calls' answers read in the batch in hand or
    // since the last commit of this connection. A write through this
    // connection updates or drops what it changes; any rollback drops all,
    // and so does the start of a batch when another connection has
    // committed since (data_version).
    // Hashed: a large event keeps tens of thousands of boards' calls, and a
    // tree's search through them showed in the profile.
    struct TableBoardHash {
        std::size_t operator()(const std::pair<int, int>& k) const {
            return std::hash<long long>()(static_cast<long long>(k.first) << 32 ^
                                          static_cast<unsigned>(k.second));
        }
    };
    std::unordered_map<int, BoardNumbers> boards_with_result_;
    std::unordered_map<std::pair<int, int>, std::vector<StoredCall>, TableBoardHash> calls_;
    bool in_batch_ = false;
    // The batch in hand commits with synchronous NORMAL, made durable by
    // the gate; every other commit keeps FULL.
    bool flush_later_ = false;
    long long changes_at_begin_ = 0;
    std::shared_ptr<CommitGate> gate_;
    std::shared_ptr<CommitGate> read_gate_;
    // Copies the WAL back into the file on a thread and connection of its
    // own; null while SQLite does it inside this connection's commits.
    class Checkpointer;
    struct StopCheckpointer {
        void operator()(Checkpointer* c) const;
    };
    std::unique_ptr<Checkpointer, StopCheckpointer> checkpointer_;
    bool version_known_ = false;
    unsigned version_after_commit_ = 0;
};

}  // namespace server
