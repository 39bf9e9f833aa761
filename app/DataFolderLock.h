// DataFolderLock: one game at a time on a data folder.
//
// Two games on one folder would each save over the other's records, so a game holds an exclusive
// lock (flock) on the file "tessera.lock" in its data folder for the whole run, and a second game
// finds it taken. The lock goes with the process, so a game that was killed leaves none behind.
// A read-only folder cannot hold a new lock file; the game then runs without one (it cannot save
// there either, and says so).
#pragma once

#include <filesystem>
#include <string>

class DataFolderLock {
public:
    static constexpr const char* kFileName = "tessera.lock";
    enum class Outcome { Held, ReadOnly, Busy, Unusable };

    // Creates the folder when it is missing, then takes the lock.
    static DataFolderLock Take(const std::filesystem::path& dir);
    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    Outcome outcome() const { return outcome_; }
    // Why the lock is not held (Busy, Unusable), for the player.
    const std::string& reason() const { return reason_; }

private:
    DataFolderLock() = default;
    int fd_ = -1;
    Outcome outcome_ = Outcome::Unusable;
    std::string reason_;
};
