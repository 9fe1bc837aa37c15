#include "server/CommitGate.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace server {

std::unique_ptr<CommitGate> CommitGate::open(const std::string& wal_path, const std::string& dir,
                                             std::string* error) {
    auto fail = [&](const std::string& what, int err) {
        if (error != nullptr) *error = what + ": " + std::strerror(err);
        return nullptr;
    };
    // Read-only is enough: fdatasync flushes the file, whoever wrote it.
    const int fd = ::open(wal_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(wal_path, errno);
    // SQLite flushes the folder of a WAL it made at the file's first sync,
    // which a group commit never asks of it.
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int dir_err = dir_fd < 0 ? errno : ::fsync(dir_fd) == 0 ? 0 : errno;
    if (dir_fd >= 0) ::close(dir_fd);
    if (dir_err != 0) {
        ::close(fd);
        return fail(dir, dir_err);
    }
    return std::unique_ptr<CommitGate>(new CommitGate(fd));
}

CommitGate::~CommitGate() {
    ::close(wal_fd_);
}

std::uint64_t CommitGate::begin_commit() {
    return ++visible_;
}

void CommitGate::end_commit(std::uint64_t commit) {
    {
        std::lock_guard<std::mutex> lock(ended_mutex_);
        ended_ = std::max(ended_, commit);
    }
    ended_cv_.notify_all();
}

std::string CommitGate::failure() const {
    std::lock_guard<std::mutex> lock(flush_mutex_);
    return failure_;
}

bool CommitGate::flush_through(std::uint64_t commit) {
    if (durable_.load() >= commit) return true;
    std::lock_guard<std::mutex> flushing(flush_mutex_);
    if (durable_.load() >= commit) return true;
    if (failed_.load()) return false;
    std::uint64_t covered = 0;
    {
        // A commit a reader saw may still be on its way to the OS.
        std::unique_lock<std::mutex> lock(ended_mutex_);
        ended_cv_.wait(lock, [&] { return ended_ >= commit; });
        covered = ended_;
    }
    const int err = sync_ ? sync_() : (::fdatasync(wal_fd_) == 0 ? 0 : errno);
    if (err != 0) {
        failure_ = std::string("the WAL could not be flushed to disk: ") + std::strerror(err);
        failed_.store(true);
        return false;
    }
    durable_.store(covered);
    return true;
}

void CommitGate::fail(const std::string& why) {
    std::lock_guard<std::mutex> lock(flush_mutex_);
    if (failed_.load()) return;
    failure_ = why;
    failed_.store(true);
}

void CommitGate::replace_sync(std::function<int()> sync) {
    std::lock_guard<std::mutex> lock(flush_mutex_);
    sync_ = std::move(sync);
}

}  // namespace server
