/*
 * Takes an flock on a file in the data folder and ties it to an open descriptor that exactly one
 * object owns. Take tries to open the file for writing, then for reading, and only then asks for
 * the lock; the outcome is set along the way and corrected if the lock is refused. Moving hands
 * the descriptor on, and closing it lets the lock go.
 */
#include "app/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// The errors that mean the file can't be written, as opposed to other failures, which make the
// folder unusable.
bool NoWriting(int error) {
    return error == EROFS || error == EACCES || error == EPERM;
}
} // namespace

DataFolderLock DataFolderLock::Take(const std::filesystem::path& dir) {
    DataFolderLock lock;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Returns with the outcome still at its initial Unusable.
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        lock.reason_ = "the data folder " + dir.string() + " cannot be made or is not a folder" +
                       (ec ? " (" + ec.message() + ")" : "");
        return lock;
    }
    const std::string file = (dir / kFileName).string();
    // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited copy would
    // hold the lock after the game has ended.
    lock.fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock.fd_ < 0 && NoWriting(errno)) {
        // A lock file left by an earlier game still takes a lock when opened for reading.
        lock.fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (lock.fd_ < 0) {
            lock.outcome_ = Outcome::ReadOnly;
            return lock;
        }
        // Stays ReadOnly even if the lock below succeeds, but becomes Busy if another process
        // holds it.
        lock.outcome_ = Outcome::ReadOnly;
    } else if (lock.fd_ < 0) {
        lock.reason_ = "the data folder " + dir.string() + " cannot be used (" + std::strerror(errno) + ")";
        return lock;
    } else {
        lock.outcome_ = Outcome::Held;
    }
    // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK instead of waiting for the other
    // game to end.
    if (::flock(lock.fd_, LOCK_EX | LOCK_NB) == 0) return lock;
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(lock.fd_);
    lock.fd_ = -1;
    if (error == EWOULDBLOCK) {
        lock.outcome_ = Outcome::Busy;
        lock.reason_ = "another Tessera is running on the data folder " + dir.string() +
                       "; close it first, or give this one another folder with --data-dir";
    } else {
        lock.outcome_ = Outcome::Unusable;
        lock.reason_ = "the data folder " + dir.string() + " cannot be locked (" + std::strerror(error) + ")";
    }
    return lock;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), outcome_(other.outcome_), reason_(std::move(other.reason_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    // Without this test, self-assignment would close the descriptor and then keep its stale
    // number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        outcome_ = other.outcome_;
        reason_ = std::move(other.reason_);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}
