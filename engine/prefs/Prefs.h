// Prefs: the key-value preferences store, where everything the game remembers between runs lives.
//
// Values are text or 32-bit integers by text key, in one SQLite table (a database file "prefs.db"
// in the data folder given to Open, with a write-ahead log). Every Set or Delete is its own
// transaction and is on disk when it returns, so a crash or a kill at any moment leaves each key
// with its old value or its new one. Types do not convert: GetInt of a key that holds text, and
// GetString of a key that holds an integer, give the fallback (HasKey is true for either).
// A store that cannot be read as ours (not a database, a failed quick check, another schema) is
// renamed to "prefs.db.damaged-<UTC time>" (its -wal and -shm files with it), never deleted, and a
// fresh store is used; an error line says so (release builds show errors only). When even a fresh file cannot
// be opened the store lives in memory for the run, after an error line. One connection, used from the main
// thread only; there is no change notification, no iteration of keys and no sharing between processes beyond
// what SQLite's locking gives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Engine;

class Prefs {
public:
    static constexpr const char* kFileName = "prefs.db";

    // Never null: falls back as described above.
    static std::unique_ptr<Prefs> Open(const std::filesystem::path& dir);
    static std::unique_ptr<Prefs> OpenInMemory();
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    bool HasKey(std::string_view key) const;

    // False after an error line (the disk is full, say); the key then keeps its old value.
    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, int32_t value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Deletes every key except those that begin with `keptPrefix` (the same: false after an error
    // line, and then nothing is deleted).
    bool DeleteAllExcept(std::string_view keptPrefix);

    // The database file, or empty for a store in memory.
    const std::filesystem::path& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }

private:
    enum Statement { kGet, kSet, kHas, kDelete, kDeleteAll, kDeleteAllExcept, kStatementCount };
    Prefs() = default;
    bool Prepare();
    sqlite3_stmt* Bound(Statement which, std::string_view key) const;
    bool Step(Statement which, bool bound, const char* what, std::string_view key) const;
    void CheckThread() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statements_[kStatementCount] = {};
    std::filesystem::path path_;
    std::thread::id owner_;
};

// Provides the store of `dir` to the run; an empty `dir` gives a store in memory.
void InstallPrefs(Engine& engine, const std::filesystem::path& dir);

} // namespace engine
