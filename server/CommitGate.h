#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace server {

// Group commit for one database file in WAL mode. A batch's commit is
// written to the OS only, where readers of the file already see it, and a
// flush of the WAL later makes it and every commit before it durable, so
// that one disk flush covers the commits of several batches while the next
// one is being handled. Whatever could tell somebody about a commit (its
// answers, a read that may have seen it, the live feed) must wait until it
// is durable: a read notes visible() once it has read and holds what it
// says until durable() reaches that number.
//
// Once a flush fails nothing later is ever durable: after a failed
// fdatasync Linux may already have dropped the pages it could not write
// and reports success for them next time, so a retry would prove nothing.
//
// Thread-safe.
class CommitGate {
public:
    // `wal_path` names the WAL file, which the database's connections keep
    // (same inode) while any of them is open; `dir` the folder that holds
    // it, flushed once so that the file itself survives a power cut.
    static std::unique_ptr<CommitGate> open(const std::string& wal_path, const std::string& dir,
                                            std::string* error);
    ~CommitGate();
    CommitGate(const CommitGate&) = delete;
    CommitGate& operator=(const CommitGate&) = delete;

    // The writer, just before a commit can become visible to readers: the
    // number of that commit. Numbered before, so that a reader that saw
    // the commit also sees its number.
    std::uint64_t begin_commit();
    // The writer, once that commit has ended, whether it stood or not:
    // what it wrote is with the OS, and a flush now covers it.
    void end_commit(std::uint64_t commit);

    // The number the writer's next commit will get.
    std::uint64_t next() const { return visible_.load() + 1; }
    // The latest commit that a read may have seen.
    std::uint64_t visible() const { return visible_.load(); }
    std::uint64_t durable() const { return durable_.load(); }
    // A flush failed: nothing after durable() will ever be durable.
    bool failed() const { return failed_.load(); }
    // Why, once failed().
    std::string failure() const;

    // Returns once `commit` is durable, flushing the WAL unless a flush
    // that covers it is already done; a flush covers every commit ended
    // before it began. False when `commit` is not durable and never will
    // be (this or an earlier flush failed).
    bool flush_through(std::uint64_t commit);

    // Nothing later can be promised durable, for a reason other than a
    // flush (the writer could not set its commits back to flushing).
    void fail(const std::string& why);

    // The system call that makes the WAL durable, for tests that hold a
    // flush or make it fail: it returns 0 or an errno value.
    void replace_sync(std::function<int()> sync);

private:
    explicit CommitGate(int wal_fd) : wal_fd_(wal_fd) {}

    const int wal_fd_;
    std::atomic<std::uint64_t> visible_{0};
    std::atomic<std::uint64_t> durable_{0};
    std::atomic<bool> failed_{false};
    // Commits ended so far; flushers wait on it for one still being written.
    std::mutex ended_mutex_;
    std::condition_variable ended_cv_;
    std::uint64_t ended_ = 0;
    // One flush at a time; a caller that finds its commit covered by the
    // flush it waited for does not flush again. Guards the two below.
    mutable std::mutex flush_mutex_;
    std::function<int()> sync_;
    std::string failure_;
};

}  // namespace server
