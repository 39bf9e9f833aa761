// Prefs: the key-value preferences store, where everything the game remembers between runs lives.
//
// Values are text or 32-bit integers by text key, in one SQLite table (a database file "prefs.db"
// in the data folder given to Open, with a write-ahead log). Every Set or Delete outside a Batch is
// its own transaction and is on disk when it returns, so a crash or a kill at any moment leaves each
// key with its old value or its new one (a batch's keys: all old or all new).
// Types do not convert: GetInt of a key that holds text, and
// GetString of a key that holds an integer, give the fallback (HasKey is true for either).
// A store that cannot be read as ours (not a database, a failed quick check, another schema) is
// renamed to "prefs.db.damaged-<UTC time>" (its -wal and -shm files with it), never deleted, and a
// fresh store is used; an error line says so (release builds show errors only). A folder that cannot be
// written (read-only) gives its store read-only, or an empty one in memory when it has none; readOnly() says
// so. When even a fresh file cannot be opened the store lives in memory for the run, after an error line.
// A write that fails (a full disk, a read-only folder) is held: reads see it, and every later write and
// RetryHeld try it again, so it reaches the disk once there is room. saveTrouble() tells why writes fail.
// Writes made inside a Batch are one commit, made by a writer thread of the store (or at the batch's
// end where there are no threads) so that a large store costs the main thread only its copy: reads see
// them at once, commits land in the order of their batches, and every write outside a batch, every
// Flush and the store's destruction wait for those handed over before. A write inside a batch returns
// true; its failure is found by the commit and the write is then held like any other.
// The store is used from the main thread only; there is no change notification, no iteration of keys
// and no sharing between processes beyond what SQLite's locking gives.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Engine;

// What a key holds. Values keep the storage class they were written with, and a store written by
// other means may hold any (a real number, a blob, a null: Other).
enum class ValueType { None, Text, Integer, Other };

// Why writes do not reach the disk.
enum class SaveTrouble { None, ReadOnly, Full, Failing };

class Prefs {
public:
    static constexpr const char* kFileName = "prefs.db";
    // Groups the writes made while it lives into one commit (nested batches join the outermost);
    // a batch of no store does nothing.
    class Batch {
    public:
        explicit Batch(Prefs* prefs);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Prefs* prefs_;
    };

    // Never null: falls back as described above.
    static std::unique_ptr<Prefs> Open(const std::filesystem::path& dir);
    static std::unique_ptr<Prefs> OpenInMemory();
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    bool HasKey(std::string_view key) const;

    ValueType TypeOf(std::string_view key) const;
    // Copies the value of `from` under `to` exactly as stored, whatever its type; false when `from`
    // is absent or after an error line.
    bool CopyValue(std::string_view from, std::string_view to);
    // True when both keys hold a value, the same one of the same type.
    bool SameValue(std::string_view a, std::string_view b) const;
    // How many keys the store holds on disk (held writes aside), not counting those that begin with
    // `exceptPrefix`.
    int64_t CountKeys(std::string_view exceptPrefix = {}) const;
    // Writes a consistent copy of the whole store to `file` (which must not exist); false after an
    // error line (and for a store in memory, which has nothing to copy to disk).
    bool SaveCopy(const std::filesystem::path& file) const;

    // False after an error line (the disk is full, say); the write is then held as described above.
    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, int32_t value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Deletes every key except those that begin with `keptPrefix` (the same: false after an error
    // line, and then nothing is deleted).
    bool DeleteAllExcept(std::string_view keptPrefix);

    // Tries the held writes again; true when none is left.
    bool RetryHeld();
    // Waits until every batch handed over is committed or held.
    void Flush() const;
    // True while a batch handed over is neither committed nor held.
    bool writing() const;
    size_t heldWrites() const;
    // Why the last write failed, None once writes go through again; ReadOnly for good in a
    // read-only folder.
    SaveTrouble saveTrouble() const;

    // The database file, or empty for a store in memory.
    const std::filesystem::path& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }
    // The data folder cannot be written: the store was opened read-only, or lives in memory.
    bool readOnly() const { return readOnly_; }

private:
    enum Statement {
        kGet,
        kSet,
        kHas,
        kDelete,
        kDeleteAll,
        kDeleteAllExcept,
        kCopy,
        kSame,
        kCount,
        kStatementCount
    };
    // A held write: the value to store, or none for a delete.
    using Held = std::optional<std::variant<std::string, int32_t>>;
    using Changes = std::map<std::string, Held, std::less<>>;
    Prefs() = default;
    static std::unique_ptr<Prefs> OpenReadOnly(const std::filesystem::path& dir);
    bool Prepare();
    sqlite3_stmt* Bound(Statement which, std::string_view key) const;
    bool Step(Statement which, bool bound, const char* what, std::string_view key);
    bool Write(std::string_view key, Held value);
    // The newest write of `key` not yet on disk (in the open batch, handed over or held), if any.
    std::optional<Held> Pending(std::string_view key) const;
    void CheckThread() const;
    void StartWriter();
    void EndBatch();
    void Submit(Changes changes);
    void WriterLoop();
    // Commits every batch handed over, with the held writes, in one transaction; holds them all
    // when it fails.
    void CommitQueued();
    bool CommitTransaction(const Changes& changes, SaveTrouble& trouble, std::string& error);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statements_[kStatementCount] = {};
    std::filesystem::path path_;
    std::thread::id owner_;
    bool readOnly_ = false;
    // The connection is shared by the main thread's reads and the writer's commits.
    mutable std::mutex dbMutex_;
    // Main thread only: the writes of the open batch.
    int batchDepth_ = 0;
    Changes batch_;
    // Guarded by mutex_: batches handed over (merged, since a commit takes all of them), the one
    // being committed (held writes included), the held writes and why they are held.
    mutable std::mutex mutex_;
    mutable std::condition_variable wake_, idle_;
    Changes queued_, committing_, held_;
    bool busy_ = false, stop_ = false;
    SaveTrouble trouble_ = SaveTrouble::None;
    std::thread writer_;
};

// Provides the store of `dir` to the run; an empty `dir` gives a store in memory.
void InstallPrefs(Engine& engine, const std::filesystem::path& dir);

} // namespace engine
