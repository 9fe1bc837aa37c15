#include "server/Storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <thread>

#include "server/CommitGate.h"

namespace server {

// The statement is the storage's cached one: reset, not finalised, at the end.
class Storage::Statement {
public:
    // `sql` a literal or another text that lives as long as the program:
    // its address is the key of the statement.
    Statement(Storage& storage, const char* sql) : stmt_(storage.prepared(sql)) {}
    Statement(Storage& storage, const std::string& sql) : stmt_(storage.prepared(sql)) {}
    ~Statement() {
        if (stmt_ != nullptr) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(std::int64_t value) {
        if (stmt_ != nullptr) sqlite3_bind_int64(stmt_, ++index_, value);
        return *this;
    }
    Statement& bind(const std::string& value) {
        if (stmt_ != nullptr) {
            sqlite3_bind_text(stmt_, ++index_, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT);
        }
        return *this;
    }
    // True while a row is available.
    bool row() { return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_ROW; }
    // Runs a statement that returns no rows.
    bool run() {
        if (stmt_ == nullptr) return false;
        return sqlite3_step(stmt_) == SQLITE_DONE;
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t == nullptr
                   ? std::string()
                   : std::string(reinterpret_cast<const char*>(t),
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int index_ = 0;
};

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS calls(
  table_no INTEGER NOT NULL, board INTEGER NOT NULL, seq INTEGER NOT NULL,
  code INTEGER NOT NULL, alert_self INTEGER NOT NULL, alert_pd INTEGER NOT NULL,
  at INTEGER NOT NULL, PRIMARY KEY(table_no, board, seq));
CREATE TABLE IF NOT EXISTS results(
  table_no INTEGER NOT NULL, board INTEGER NOT NULL, round INTEGER NOT NULL,
  contract INTEGER NOT NULL, doubled INTEGER NOT NULL, declarer INTEGER NOT NULL,
  lead INTEGER NOT NULL, result INTEGER NOT NULL, ns_score INTEGER NOT NULL,
  status INTEGER NOT NULL, at INTEGER NOT NULL, PRIMARY KEY(table_no, board));
CREATE TABLE IF NOT EXISTS lineups(
  table_no INTEGER NOT NULL, round INTEGER NOT NULL, north TEXT NOT NULL,
  east TEXT NOT NULL, south TEXT NOT NULL, west TEXT NOT NULL,
  PRIMARY KEY(table_no, round));
CREATE TABLE IF NOT EXISTS confirmations(
  table_no INTEGER NOT NULL, round INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS td_calls(table_no INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS td_acks(
  table_no INTEGER PRIMARY KEY, upto INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS adjustments(
  table_no INTEGER NOT NULL, board INTEGER NOT NULL, kind INTEGER NOT NULL,
  ns_percent INTEGER NOT NULL, ew_percent INTEGER NOT NULL, contract INTEGER NOT NULL,
  doubled INTEGER NOT NULL, declarer INTEGER NOT NULL, result INTEGER NOT NULL,
  ns_score INTEGER NOT NULL, reason TEXT NOT NULL, at INTEGER NOT NULL,
  PRIMARY KEY(table_no, board));
CREATE TABLE IF NOT EXISTS corrections(
  table_no INTEGER NOT NULL, board INTEGER NOT NULL, field TEXT NOT NULL,
  old_value TEXT NOT NULL, new_value TEXT NOT NULL, reason TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS opened(
  table_no INTEGER NOT NULL, board INTEGER NOT NULL, at INTEGER NOT NULL,
  PRIMARY KEY(table_no, board));
)sql";

// Its own statement, so that the event's other tables stay one list.
constexpr const char* kDealSchema = R"sql(
CREATE TABLE IF NOT EXISTS deals(
  board INTEGER PRIMARY KEY, deal TEXT NOT NULL, dealt INTEGER NOT NULL,
  tricks TEXT NOT NULL DEFAULT '', par_score INTEGER NOT NULL DEFAULT 0,
  par_contract TEXT NOT NULL DEFAULT '');
)sql";

// The board whose last call was taken back by a fast undo, until its next
// call: a restart must not allow a second one.
constexpr const char* kFastUndoSchema = R"sql(
CREATE TABLE IF NOT EXISTS fast_undos(
  table_no INTEGER NOT NULL, board INTEGER NOT NULL, PRIMARY KEY(table_no, board));
)sql";

// Who the TD handed a recorder to and which addresses the TD blocked: a
// restart keeps both.
constexpr const char* kGuardSchema = R"sql(
CREATE TABLE IF NOT EXISTS recorder_holders(
  recorder INTEGER PRIMARY KEY, table_no INTEGER NOT NULL, address TEXT NOT NULL,
  since INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS blocked_addresses(address TEXT PRIMARY KEY, since INTEGER NOT NULL);
)sql";

// kMigrations[v] brings a file of schema version v to v + 1, in one
// transaction with the new stamp. Version 0 is a new file or one from before
// the version was kept; those were made by the statements above, the later
// tables (deals, fast undos) only when missing, which IF NOT EXISTS still
// does for them.
struct Migration {
    const char* const* statements;
    std::size_t count;
};
constexpr const char* kToVersion1[] = {kSchema, kDealSchema, kFastUndoSchema};
constexpr const char* kToVersion2[] = {kGuardSchema};
constexpr Migration kMigrations[] = {
    {kToVersion1, std::size(kToVersion1)},
    {kToVersion2, std::size(kToVersion2)},
};
static_assert(std::size(kMigrations) == Storage::kSchemaVersion);

constexpr const char* kResultColumns =
    "table_no, board, round, contract, doubled, declarer, lead, result, ns_score, status, at";

}  // namespace

std::unique_ptr<Storage> Storage::connect(const std::string& path, int flags, std::string* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        if (error != nullptr) *error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return std::unique_ptr<Storage>(new Storage(db));
}

std::unique_ptr<Storage> Storage::open(const std::string& path, std::string* error) {
    std::unique_ptr<Storage> storage =
        connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, error);
    if (!storage) return nullptr;
    sqlite3* db = storage->db_;
    // Read before anything is written: switching the journal mode already
    // changes the file, and a newer program's file must stay as it was.
    const std::optional<int> version = storage->schema_version();
    if (!version) {
        if (error != nullptr) *error = path + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    if (*version > kSchemaVersion) {
        if (error != nullptr) {
            *error = path +
                     ": the database was written by a newer scoring server (schema version " +
                     std::to_string(*version) + "; this one knows up to " +
                     std::to_string(kSchemaVersion) + "); it is left as it is";
        }
        return nullptr;
    }
    // WAL keeps a reader (the export) from blocking the server; FULL makes
    // each commit durable before the answer that reports it goes out.
    // A page cache the size of a large event's file (SQLite's default is
    // 2 MiB): every page a request reads that fell out of it is a read
    // system call, on the batch thread that all writes wait for.
    // Temporary storage in memory: each request's savepoint journal is then
    // kept in small chunks that malloc's thread cache reuses, instead of a
    // 64 KiB block allocated and freed per request (each free of it sweeps
    // the allocator's fast bins); a request's savepoint holds a few pages.
    if (!storage->exec("PRAGMA journal_mode=WAL;") || !storage->exec("PRAGMA synchronous=FULL;") ||
        !storage->exec("PRAGMA cache_size=-32768;") ||
        !storage->exec("PRAGMA temp_store=MEMORY;")) {
        if (error != nullptr) *error = path + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    // A current file is not written to at all, so that opening it beside a
    // busy server (an export) never waits for the server's writes.
    if (*version < kSchemaVersion && !storage->migrate(path, error)) return nullptr;
    return storage;
}

std::unique_ptr<Storage> Storage::open_reader(const std::string& path, std::string* error) {
    std::unique_ptr<Storage> storage =
        connect(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, error);
    if (!storage) return nullptr;
    // Without WAL a reader would hold the writer off; a file of another
    // layout would be read wrongly.
    bool wal = false;
    {
        Statement mode(*storage, "PRAGMA journal_mode");
        wal = mode.row() && mode.text(0) == "wal";
    }
    const std::optional<int> version = storage->schema_version();
    if (!wal || version != kSchemaVersion) {
        if (error != nullptr) *error = path + ": not a current database in WAL mode";
        return nullptr;
    }
    return storage;
}

// SQLite's automatic checkpoint runs inside the commit that crosses its
// threshold: a thousand pages written back and two disk flushes on the
// batch thread, while every request waits. Here the writer's commits only
// tell this thread, which checkpoints the same way (passive, at the same
// threshold) through a connection of its own. A checkpoint flushes the
// WAL before it copies anything, so the file never gets a page whose
// commit is not yet durable.
class Storage::Checkpointer {
public:
    // Null when the second connection cannot be had: the writer's
    // commits then go on checkpointing as SQLite does by default.
    static std::unique_ptr<Checkpointer> start(const char* file, sqlite3* writer) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        std::unique_ptr<Checkpointer> c(new Checkpointer(db, writer));
        sqlite3_wal_hook(writer, &Checkpointer::on_commit, c.get());
        c->thread_ = std::thread([raw = c.get()] { raw->run(); });
        return c;
    }

    ~Checkpointer() {
        sqlite3_wal_autocheckpoint(writer_, kPages);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        sqlite3_close(db_);
    }

private:
    // SQLite's own default threshold.
    static constexpr int kPages = 1000;

    Checkpointer(sqlite3* db, sqlite3* writer) : db_(db), writer_(writer) {}

    static int on_commit(void* self, sqlite3*, const char*, int pages) {
        if (pages < kPages) return SQLITE_OK;
        auto* c = static_cast<Checkpointer*>(self);
        {
            std::lock_guard<std::mutex> lock(c->mutex_);
            if (c->due_) return SQLITE_OK;
            c->due_ = true;
        }
        c->wake_.notify_one();
        return SQLITE_OK;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return due_ || stop_; });
            if (stop_) return;
            due_ = false;
            lock.unlock();
            // One that cannot finish (a reader still on old pages) is taken
            // up again by a later commit, as SQLite's own would be.
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    sqlite3* const db_;
    sqlite3* const writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    bool stop_ = false;
    std::thread thread_;
};

void Storage::StopCheckpointer::operator()(Checkpointer* c) const {
    delete c;
}

bool Storage::group_commits(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    const char* file = sqlite3_db_filename(db_, "main");
    if (file == nullptr || *file == '\0') return fail("the database is in memory");
    {
        Statement mode(*this, "PRAGMA journal_mode");
        if (!mode.row() || mode.text(0) != "wal")
            return fail(std::string(file) + ": not in WAL mode");
    }
    // While this connection is open it holds the file's shared lock, so no
    // other connection can delete the WAL (only the last one to close does),
    // and without a journal size limit a checkpoint's restart writes the
    // same file again: the gate's descriptor stays on the file SQLite writes.
    gate_ = CommitGate::open(sqlite3_filename_wal(file),
                             std::filesystem::path(file).parent_path().string(), error);
    if (gate_ == nullptr) return false;
    checkpointer_.reset(Checkpointer::start(file, db_).release());
    return true;
}

bool Storage::durability_lost() const {
    return gate_ != nullptr && gate_->failed();
}

std::optional<int> Storage::schema_version() {
    Statement s(*this, "PRAGMA user_version");
    if (!s.row()) return std::nullopt;
    return static_cast<int>(s.integer(0));
}

bool Storage::migrate(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = path + ": " + why;
        return false;
    };
    // The version is read again inside the write transaction: a second
    // program opening the same file at the same moment (an import beside a
    // running server) then finds the work done instead of doing it twice.
    if (!begin_batch()) return fail(sqlite3_errmsg(db_));
    std::optional<int> version = schema_version();
    if (!version || *version > kSchemaVersion) {
        rollback_batch();
        return fail(version ? "the database was written by a newer scoring server"
                            : sqlite3_errmsg(db_));
    }
    bool ok = true;
    for (int v = *version; ok && v < kSchemaVersion; ++v) {
        const Migration& m = kMigrations[v];
        for (std::size_t i = 0; ok && i < m.count; ++i) ok = exec(m.statements[i]);
    }
    if (ok && *version != kSchemaVersion) {
        ok = exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    }
    if (!ok) {
        const std::string why = sqlite3_errmsg(db_);
        rollback_batch();
        return fail(why);
    }
    if (!commit_batch()) return fail(sqlite3_errmsg(db_));
    return true;
}

Storage::~Storage() {
    checkpointer_.reset();
    for (auto& entry : statements_) sqlite3_finalize(entry.second);
    sqlite3_close(db_);
}

sqlite3_stmt* Storage::prepared(const char* sql) {
    auto it = fixed_statements_.find(sql);
    if (it != fixed_statements_.end()) return it->second;
    sqlite3_stmt* stmt = prepared(std::string(sql));
    if (stmt != nullptr) fixed_statements_.emplace(sql, stmt);
    return stmt;
}

sqlite3_stmt* Storage::prepared(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return nullptr;
    statements_[sql] = stmt;
    return stmt;
}

namespace {
constexpr std::size_t kMaxKeptBoards = 8192;
}

bool Storage::begin_batch(Flush flush) {
    const bool later = flush == Flush::Later && gate_ != nullptr;
    // The level cannot change inside a transaction, and a pragma takes
    // effect when it is compiled, so each such batch sets it afresh.
    if (later && !exec("PRAGMA synchronous=NORMAL;")) return false;
    if (!run_prepared("BEGIN IMMEDIATE")) {
        if (later) back_to_full_sync();
        return false;
    }
    flush_later_ = later;
    if (later) changes_at_begin_ = changes();
    // Holding the write lock from here to the commit, nobody else can
    // change the file meanwhile; a change before it shows as a version
    // other than the one our own last commit left.
    if (!version_known_ || data_version() != version_after_commit_) forget_kept();
    // The boards in play are what is read again; the rest only fills memory.
    if (calls_.size() > kMaxKeptBoards) forget_kept();
    in_batch_ = true;
    return true;
}
bool Storage::commit_batch() {
    // Numbered only when it writes: a batch that only read needs no flush
    // of its own, and its answers wait for the commits it saw.
    std::uint64_t commit = 0;
    if (flush_later_ && changes() != changes_at_begin_) {
        commit = gate_->begin_commit();
    }
    const bool ok = run_prepared("COMMIT");
    if (commit != 0) gate_->end_commit(commit);
    // A commit refused leaves the transaction to rollback_batch.
    if (!ok) return false;
    in_batch_ = false;
    if (flush_later_) back_to_full_sync();
    version_after_commit_ = data_version();
    version_known_ = true;
    return true;
}
void Storage::rollback_batch() {
    run_prepared("ROLLBACK");
    in_batch_ = false;
    if (flush_later_) back_to_full_sync();
    forget_kept();
}
void Storage::back_to_full_sync() {
    flush_later_ = false;
    // Every other write promises durability when it returns; a connection
    // left at NORMAL would break that silently.
    if (!exec("PRAGMA synchronous=FULL;")) {
        gate_->fail(std::string("the database connection stayed at synchronous NORMAL: ") +
                    sqlite3_errmsg(db_));
    }
}
bool Storage::begin_read() {
    return run_prepared("BEGIN");
}
void Storage::end_read() {
    run_prepared("COMMIT");
    // The number is taken after the reads, so it covers whatever they saw.
    if (read_gate_) read_gate_->flush_through(read_gate_->visible());
}
long long Storage::changes() const {
    return sqlite3_total_changes64(db_);
}
bool Storage::savepoint() {
    return run_prepared("SAVEPOINT request");
}
void Storage::release_savepoint() {
    run_prepared("RELEASE request");
}
void Storage::rollback_savepoint() {
    run_prepared("ROLLBACK TO request");
    run_prepared("RELEASE request");
    forget_kept();
}

bool Storage::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Storage::run_prepared(const char* sql) {
    Statement s(*this, sql);
    return s.run();
}

unsigned Storage::data_version() {
    unsigned version = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

void Storage::forget_boards_with_result(int table) {
    boards_with_result_.erase(table);
}

void Storage::forget_calls(int table, int board) {
    calls_.erase({table, board});
}

void Storage::forget_kept() {
    boards_with_result_.clear();
    calls_.clear();
    // Until the next batch's start has checked the file again.
    version_known_ = false;
}

bool Storage::bind_event(const std::string& event_name, std::string* error) {
    Statement get(*this, "SELECT value FROM meta WHERE key = 'event'");
    if (get.row()) {
        const std::string stored = get.text(0);
        if (stored == event_name) return true;
        if (error != nullptr) *error = "the database belongs to the event \"" + stored + "\"";
        return false;
    }
    Statement put(*this, "INSERT INTO meta(key, value) VALUES('event', ?)");
    if (put.bind(event_name).run()) return true;
    if (error != nullptr) *error = std::string("cannot write the database: ") + sqlite3_errmsg(db_);
    return false;
}

std::vector<StoredCall> Storage::calls(int table, int board) {
    if (in_batch_) {
        auto kept = calls_.find({table, board});
        if (kept != calls_.end()) return kept->second;
    }
    std::vector<StoredCall> out;
    Statement s(*this,
                "SELECT code, alert_self, alert_pd, at FROM calls WHERE table_no = ? AND board = ? "
                "ORDER BY seq");
    s.bind(table).bind(board);
    while (s.row()) {
        StoredCall c;
        c.code = static_cast<char>(s.integer(0));
        c.alert_self = s.integer(1) != 0;
        c.alert_pd = s.integer(2) != 0;
        c.at = s.integer(3);
        out.push_back(c);
    }
    if (in_batch_) calls_[{table, board}] = out;
    return out;
}

// A call is written as it reads back, so a kept bidding takes it as it is;
// a kept bidding that a write does not fit is dropped, to be read again.
bool Storage::append_call(int table, int board, int seq, const StoredCall& call) {
    Statement s(*this,
                "INSERT INTO calls(table_no, board, seq, code, alert_self, alert_pd, at) "
                "VALUES(?, ?, ?, ?, ?, ?, ?)");
    const bool ok = s.bind(table)
                        .bind(board)
                        .bind(seq)
                        .bind(call.code)
                        .bind(call.alert_self ? 1 : 0)
                        .bind(call.alert_pd ? 1 : 0)
                        .bind(call.at)
                        .run();
    auto kept = calls_.find({table, board});
    if (kept != calls_.end()) {
        if (ok && kept->second.size() == static_cast<std::size_t>(seq)) {
            kept->second.push_back(call);
        } else {
            calls_.erase(kept);
        }
    }
    return ok;
}

bool Storage::set_partner_alert(int table, int board, int seq) {
    Statement s(*this,
                "UPDATE calls SET alert_pd = 1 WHERE table_no = ? AND board = ? AND seq = ?");
    const bool ok = s.bind(table).bind(board).bind(seq).run() && sqlite3_changes(db_) == 1;
    auto kept = calls_.find({table, board});
    if (kept != calls_.end()) {
        if (ok && seq >= 0 && static_cast<std::size_t>(seq) < kept->second.size()) {
            kept->second[static_cast<std::size_t>(seq)].alert_pd = true;
        } else {
            calls_.erase(kept);
        }
    }
    return ok;
}

bool Storage::set_fast_undone(int table, int board, bool undone) {
    Statement s(*this, undone ? "INSERT OR IGNORE INTO fast_undos(table_no, board) VALUES(?, ?)"
                              : "DELETE FROM fast_undos WHERE table_no = ? AND board = ?");
    return s.bind(table).bind(board).run();
}

bool Storage::fast_undone(int table, int board) {
    Statement s(*this, "SELECT 1 FROM fast_undos WHERE table_no = ? AND board = ?");
    s.bind(table).bind(board);
    return s.row();
}

bool Storage::remove_call(int table, int board, int seq) {
    Statement s(*this, "DELETE FROM calls WHERE table_no = ? AND board = ? AND seq = ?");
    const bool ok = s.bind(table).bind(board).bind(seq).run() && sqlite3_changes(db_) == 1;
    auto kept = calls_.find({table, board});
    if (kept != calls_.end()) {
        if (ok && seq >= 0 && static_cast<std::size_t>(seq) + 1 == kept->second.size()) {
            kept->second.pop_back();
        } else {
            calls_.erase(kept);
        }
    }
    return ok;
}

namespace {

template <typename S>
StoredResult read_result(S& s) {
    StoredResult r;
    r.table = static_cast<int>(s.integer(0));
    r.board = static_cast<int>(s.integer(1));
    r.round = static_cast<int>(s.integer(2));
    r.contract = static_cast<char>(s.integer(3));
    r.doubled = static_cast<char>(s.integer(4));
    r.declarer = static_cast<int>(s.integer(5));
    r.lead = static_cast<char>(s.integer(6));
    r.result = static_cast<int>(s.integer(7));
    r.ns_score = static_cast<int>(s.integer(8));
    r.status = s.integer(9) == 1 ? ResultStatus::Cancelled : ResultStatus::Played;
    r.at = s.integer(10);
    return r;
}

}  // namespace

std::optional<StoredResult> Storage::result(int table, int board) {
    const std::string sql =
        std::string("SELECT ") + kResultColumns + " FROM results WHERE table_no = ? AND board = ?";
    Statement s(*this, sql);
    s.bind(table).bind(board);
    if (!s.row()) return std::nullopt;
    return read_result(s);
}

std::vector<StoredResult> Storage::results(int table) {
    const std::string sql = std::string("SELECT ") + kResultColumns +
                            " FROM results WHERE table_no = ? ORDER BY round, board";
    Statement s(*this, sql);
    s.bind(table);
    std::vector<StoredResult> out;
    while (s.row()) out.push_back(read_result(s));
    return out;
}

BoardNumbers Storage::boards_with_result(int table) {
    if (in_batch_) {
        auto kept = boards_with_result_.find(table);
        if (kept != boards_with_result_.end()) return kept->second;
    }
    // The key's order: ascending without a sort.
    Statement s(*this, "SELECT board FROM results WHERE table_no = ? ORDER BY board");
    s.bind(table);
    BoardNumbers out;
    while (s.row()) out.numbers.push_back(static_cast<int>(s.integer(0)));
    if (in_batch_) boards_with_result_[table] = out;
    return out;
}

std::vector<StoredResult> Storage::all_results() {
    const std::string sql =
        std::string("SELECT ") + kResultColumns + " FROM results ORDER BY round, board, table_no";
    Statement s(*this, sql);
    std::vector<StoredResult> out;
    while (s.row()) out.push_back(read_result(s));
    return out;
}

namespace {
constexpr const char* kPutResult =
    "INSERT OR REPLACE INTO results(table_no, board, round, contract, doubled, declarer, lead, "
    "result, ns_score, status, at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

bool Storage::put_result(const StoredResult& r) {
    Statement s(*this, kPutResult);
    const bool ok = s.bind(r.table)
                        .bind(r.board)
                        .bind(r.round)
                        .bind(r.contract)
                        .bind(r.doubled)
                        .bind(r.declarer)
                        .bind(r.lead)
                        .bind(r.result)
                        .bind(r.ns_score)
                        .bind(static_cast<int>(r.status))
                        .bind(r.at)
                        .run();
    // The row is there once the write is (one a table and board), so the
    // table's kept boards take it instead of being read again for the
    // answer that follows; a request undone later drops them all.
    auto kept = boards_with_result_.find(r.table);
    if (kept != boards_with_result_.end()) {
        if (ok) {
            auto& numbers = kept->second.numbers;
            auto at = std::lower_bound(numbers.begin(), numbers.end(), r.board);
            if (at == numbers.end() || *at != r.board) numbers.insert(at, r.board);
        } else {
            boards_with_result_.erase(kept);
        }
    }
    return ok;
}

bool Storage::clear_boards(int table, const std::vector<int>& boards, bool with_calls) {
    forget_boards_with_result(table);
    if (!exec("SAVEPOINT clear_boards")) return false;
    bool ok = true;
    for (int board : boards) {
        if (with_calls) forget_calls(table, board);
        Statement drop(*this, "DELETE FROM results WHERE table_no = ? AND board = ?");
        ok = ok && drop.bind(table).bind(board).run();
        if (with_calls) {
            Statement calls(*this, "DELETE FROM calls WHERE table_no = ? AND board = ?");
            ok = ok && calls.bind(table).bind(board).run();
            Statement opened(*this, "DELETE FROM opened WHERE table_no = ? AND board = ?");
            ok = ok && opened.bind(table).bind(board).run();
        }
    }
    if (ok && exec("RELEASE clear_boards")) return true;
    exec("ROLLBACK TO clear_boards");
    exec("RELEASE clear_boards");
    return false;
}

bool Storage::cancel_boards(int table, const std::vector<StoredResult>& cancelled) {
    if (!exec("SAVEPOINT cancel_boards")) return false;
    bool ok = true;
    for (StoredResult r : cancelled) {
        r.table = table;
        r.status = ResultStatus::Cancelled;
        ok = ok && put_result(r);
    }
    if (ok && exec("RELEASE cancel_boards")) return true;
    forget_boards_with_result(table);
    exec("ROLLBACK TO cancel_boards");
    exec("RELEASE cancel_boards");
    return false;
}

bool Storage::put_adjustment(const StoredAdjustment& a) {
    Statement s(*this,
                "INSERT OR REPLACE INTO adjustments(table_no, board, kind, ns_percent, ew_percent, "
                "contract, doubled, declarer, result, ns_score, reason, at) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return s.bind(a.table)
        .bind(a.board)
        .bind(static_cast<int>(a.kind))
        .bind(a.ns_percent)
        .bind(a.ew_percent)
        .bind(a.contract)
        .bind(a.doubled)
        .bind(a.declarer)
        .bind(a.result)
        .bind(a.ns_score)
        .bind(a.reason)
        .bind(a.at)
        .run();
}

bool Storage::remove_adjustment(int table, int board) {
    Statement s(*this, "DELETE FROM adjustments WHERE table_no = ? AND board = ?");
    return s.bind(table).bind(board).run();
}

std::vector<StoredAdjustment> Storage::adjustments() {
    Statement s(*this,
                "SELECT table_no, board, kind, ns_percent, ew_percent, contract, doubled, "
                "declarer, result, ns_score, reason, at FROM adjustments ORDER BY board, table_no");
    std::vector<StoredAdjustment> out;
    while (s.row()) {
        StoredAdjustment a;
        a.table = static_cast<int>(s.integer(0));
        a.board = static_cast<int>(s.integer(1));
        a.kind = s.integer(2) == 2 ? AdjustmentKind::Assigned : AdjustmentKind::Artificial;
        a.ns_percent = static_cast<int>(s.integer(3));
        a.ew_percent = static_cast<int>(s.integer(4));
        a.contract = static_cast<char>(s.integer(5));
        a.doubled = static_cast<char>(s.integer(6));
        a.declarer = static_cast<int>(s.integer(7));
        a.result = static_cast<int>(s.integer(8));
        a.ns_score = static_cast<int>(s.integer(9));
        a.reason = s.text(10);
        a.at = s.integer(11);
        out.push_back(a);
    }
    return out;
}

bool Storage::correct_result(const StoredResult& corrected,
                             const std::vector<StoredCorrection>& changes) {
    if (!exec("SAVEPOINT correct_result")) return false;
    bool ok = put_result(corrected);
    for (const auto& c : changes) {
        Statement s(*this,
                    "INSERT INTO corrections(table_no, board, field, old_value, new_value, reason, "
                    "at) VALUES(?, ?, ?, ?, ?, ?, ?)");
        ok = ok && s.bind(c.table)
                       .bind(c.board)
                       .bind(c.field)
                       .bind(c.old_value)
                       .bind(c.new_value)
                       .bind(c.reason)
                       .bind(c.at)
                       .run();
    }
    if (ok && exec("RELEASE correct_result")) return true;
    forget_boards_with_result(corrected.table);
    exec("ROLLBACK TO correct_result");
    exec("RELEASE correct_result");
    return false;
}

std::vector<StoredCorrection> Storage::corrections() {
    Statement s(*this,
                "SELECT table_no, board, field, old_value, new_value, reason, at FROM corrections "
                "ORDER BY rowid");
    std::vector<StoredCorrection> out;
    while (s.row()) {
        out.push_back(StoredCorrection{static_cast<int>(s.integer(0)),
                                       static_cast<int>(s.integer(1)), s.text(2), s.text(3),
                                       s.text(4), s.text(5), s.integer(6)});
    }
    return out;
}

std::optional<LineUp> Storage::lineup(int table, int round) {
    Statement s(*this,
                "SELECT north, east, south, west FROM lineups WHERE table_no = ? AND round = ?");
    s.bind(table).bind(round);
    if (!s.row()) return std::nullopt;
    return LineUp{s.text(0), s.text(1), s.text(2), s.text(3)};
}

std::optional<LineUp> Storage::lineup_in_force(int table, int round) {
    Statement s(*this,
                "SELECT north, east, south, west FROM lineups WHERE table_no = ? AND round <= ? "
                "ORDER BY round DESC LIMIT 1");
    s.bind(table).bind(round);
    if (!s.row()) return std::nullopt;
    return LineUp{s.text(0), s.text(1), s.text(2), s.text(3)};
}

bool Storage::put_lineup(int table, int round, const LineUp& l) {
    Statement s(*this,
                "INSERT OR REPLACE INTO lineups(table_no, round, north, east, south, west) "
                "VALUES(?, ?, ?, ?, ?, ?)");
    return s.bind(table).bind(round).bind(l.north).bind(l.east).bind(l.south).bind(l.west).run();
}

bool Storage::record_confirmation(int table, int round, std::int64_t at) {
    // Without a key on the table (databases of earlier runs may hold
    // repeats), the statement itself keeps the round to one row.
    Statement s(*this,
                "INSERT INTO confirmations(table_no, round, at) SELECT ?, ?, ? WHERE NOT EXISTS "
                "(SELECT 1 FROM confirmations WHERE table_no = ? AND round = ?)");
    return s.bind(table).bind(round).bind(at).bind(table).bind(round).run();
}

int Storage::confirmation_count(int table, int round) {
    Statement s(*this, "SELECT COUNT(*) FROM confirmations WHERE table_no = ? AND round = ?");
    s.bind(table).bind(round);
    return s.row() ? static_cast<int>(s.integer(0)) : 0;
}

Storage::TdCallRecord Storage::record_td_call(int table, std::int64_t at) {
    Statement s(*this,
                "INSERT INTO td_calls(table_no, at) SELECT ?, ? WHERE NOT EXISTS (SELECT 1 FROM "
                "td_calls WHERE table_no = ? AND rowid > COALESCE((SELECT upto FROM td_acks WHERE "
                "table_no = ?), 0))");
    if (!s.bind(table).bind(at).bind(table).bind(table).run()) return TdCallRecord::Failed;
    return sqlite3_changes(db_) == 1 ? TdCallRecord::Added : TdCallRecord::AlreadyOpen;
}

bool Storage::acknowledge_td_calls(int table) {
    // The row id, not the time, marks what was seen: a call in the same
    // second as the acknowledgement but after it stays open.
    Statement s(*this,
                "INSERT OR REPLACE INTO td_acks(table_no, upto) "
                "SELECT ?, COALESCE(MAX(rowid), 0) FROM td_calls WHERE table_no = ?");
    return s.bind(table).bind(table).run();
}

TdCallState Storage::td_call_state(int table) {
    Statement s(
        *this,
        "SELECT COUNT(*), COALESCE(MIN(at), 0) FROM td_calls WHERE table_no = ? AND rowid > "
        "COALESCE((SELECT upto FROM td_acks WHERE table_no = ?), 0)");
    s.bind(table).bind(table);
    TdCallState state;
    if (s.row()) {
        state.open = static_cast<int>(s.integer(0));
        state.first_at = s.integer(1);
    }
    return state;
}

bool Storage::put_recorder_holder(const StoredRecorderHolder& h) {
    Statement s(*this,
                "INSERT OR REPLACE INTO recorder_holders(recorder, table_no, address, since) "
                "VALUES(?, ?, ?, ?)");
    return s.bind(h.recorder).bind(h.table).bind(h.address).bind(h.since).run();
}

bool Storage::remove_recorder_holder(int recorder) {
    Statement s(*this, "DELETE FROM recorder_holders WHERE recorder = ?");
    return s.bind(recorder).run();
}

std::vector<StoredRecorderHolder> Storage::recorder_holders() {
    Statement s(
        *this, "SELECT recorder, table_no, address, since FROM recorder_holders ORDER BY recorder");
    std::vector<StoredRecorderHolder> out;
    while (s.row()) {
        out.push_back({static_cast<int>(s.integer(0)), static_cast<int>(s.integer(1)), s.text(2),
                       s.integer(3)});
    }
    return out;
}

bool Storage::put_blocked_address(const StoredBlockedAddress& b) {
    Statement s(*this, "INSERT OR IGNORE INTO blocked_addresses(address, since) VALUES(?, ?)");
    return s.bind(b.address).bind(b.since).run();
}

bool Storage::remove_blocked_address(const std::string& address) {
    Statement s(*this, "DELETE FROM blocked_addresses WHERE address = ?");
    return s.bind(address).run();
}

std::vector<StoredBlockedAddress> Storage::blocked_addresses() {
    Statement s(*this, "SELECT address, since FROM blocked_addresses ORDER BY address");
    std::vector<StoredBlockedAddress> out;
    while (s.row()) out.push_back({s.text(0), s.integer(1)});
    return out;
}

std::optional<OpenedBoard> Storage::last_opened(int table) {
    Statement s(*this,
                "SELECT board, at FROM opened WHERE table_no = ? ORDER BY at DESC, rowid DESC "
                "LIMIT 1");
    s.bind(table);
    if (!s.row()) return std::nullopt;
    return OpenedBoard{static_cast<int>(s.integer(0)), s.integer(1)};
}

std::map<int, std::int64_t> Storage::last_activity() {
    Statement s(*this,
                "SELECT table_no, MAX(at) FROM (SELECT table_no, at FROM calls UNION ALL "
                "SELECT table_no, at FROM results UNION ALL SELECT table_no, at FROM opened "
                "UNION ALL SELECT table_no, at FROM td_calls UNION ALL "
                "SELECT table_no, at FROM confirmations) GROUP BY table_no");
    std::map<int, std::int64_t> out;
    while (s.row()) out[static_cast<int>(s.integer(0))] = s.integer(1);
    return out;
}

std::string Storage::event_name() {
    Statement s(*this, "SELECT value FROM meta WHERE key = 'event'");
    return s.row() ? s.text(0) : std::string();
}

bool Storage::mark_opened(int table, int board, std::int64_t at) {
    Statement s(*this, "INSERT OR IGNORE INTO opened(table_no, board, at) VALUES(?, ?, ?)");
    return s.bind(table).bind(board).bind(at).run();
}

std::optional<std::int64_t> Storage::opened_at(int table, int board) {
    Statement s(*this, "SELECT at FROM opened WHERE table_no = ? AND board = ?");
    s.bind(table).bind(board);
    if (!s.row()) return std::nullopt;
    return s.integer(0);
}

namespace {

constexpr const char* kDealColumns = "board, deal, dealt, tricks, par_score, par_contract";

}  // namespace

bool Storage::put_deals(const std::vector<StoredDeal>& deals) {
    // Its success could not be promised after a batch that may be lost.
    if (durability_lost()) return false;
    if (!exec("SAVEPOINT put_deals")) return false;
    bool ok = exec("DELETE FROM deals");
    for (const StoredDeal& d : deals) {
        Statement s(
            *this, std::string("INSERT INTO deals(") + kDealColumns + ") VALUES(?, ?, ?, ?, ?, ?)");
        ok = ok && s.bind(d.board)
                       .bind(d.deal)
                       .bind(d.dealt ? 1 : 0)
                       .bind(d.tricks)
                       .bind(d.par_score)
                       .bind(d.par_contract)
                       .run();
    }
    if (ok && exec("RELEASE put_deals")) return true;
    exec("ROLLBACK TO put_deals");
    exec("RELEASE put_deals");
    return false;
}

namespace {

template <typename Row>
StoredDeal deal_of(Row& s) {
    StoredDeal d;
    d.board = static_cast<int>(s.integer(0));
    d.deal = s.text(1);
    d.dealt = s.integer(2) != 0;
    d.tricks = s.text(3);
    d.par_score = static_cast<int>(s.integer(4));
    d.par_contract = s.text(5);
    return d;
}

}  // namespace

std::vector<StoredDeal> Storage::deals() {
    Statement s(*this, std::string("SELECT ") + kDealColumns + " FROM deals ORDER BY board");
    std::vector<StoredDeal> out;
    while (s.row()) out.push_back(deal_of(s));
    return out;
}

std::optional<StoredDeal> Storage::deal(int board) {
    Statement s(*this, std::string("SELECT ") + kDealColumns + " FROM deals WHERE board = ?");
    s.bind(board);
    if (!s.row()) return std::nullopt;
    return deal_of(s);
}

int Storage::deal_count() {
    Statement s(*this, "SELECT COUNT(*) FROM deals");
    return s.row() ? static_cast<int>(s.integer(0)) : 0;
}

bool Storage::put_analysis(const StoredDeal& d) {
    if (durability_lost()) return false;
    Statement s(*this,
                "UPDATE deals SET tricks = ?, par_score = ?, par_contract = ? "
                "WHERE board = ? AND deal = ?");
    return s.bind(d.tricks).bind(d.par_score).bind(d.par_contract).bind(d.board).bind(d.deal).run();
}

}  // namespace server
