#include "engine/prefs/Prefs.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kSchemaVersion = 1;

// False where the platform starts no threads (the browser build): a batch is then committed as it
// ends, so that the copy of the data folder made after a store finds it written.
constexpr bool kWriterThread =
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    false;
#else
    true;
#endif

// Stored as written; an exact match is the schema check. A column without a type keeps each value
// in the storage class it was bound with, which is how text and integers stay apart.
constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

constexpr const char* kStatementSql[] = {
    "SELECT value FROM prefs WHERE key = ?1",
    "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)",
    "SELECT 1 FROM prefs WHERE key = ?1",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    // Compares bytes, not characters: a prefix is kept exactly as it was bound.
    "DELETE FROM prefs WHERE substr(CAST(key AS BLOB), 1, length(CAST(?1 AS BLOB))) <> CAST(?1 AS BLOB)",
    "INSERT OR REPLACE INTO prefs(key, value) SELECT ?2, value FROM prefs WHERE key = ?1",
    // A text and a blob of the same bytes differ, and so do 1 and 1.0.
    "SELECT 1 FROM prefs a JOIN prefs b ON b.key = ?2 WHERE a.key = ?1 AND a.value IS b.value AND "
    "typeof(a.value) = typeof(b.value)",
    "SELECT count(*) FROM prefs WHERE length(CAST(?1 AS BLOB)) = 0 OR "
    "substr(CAST(key AS BLOB), 1, length(CAST(?1 AS BLOB))) <> CAST(?1 AS BLOB)",
};

enum class Mode { Memory, File, ReadOnlyFile };

// The outcome decides what happens to the file: Damaged lets Open set it aside and start afresh,
// while Unavailable (a lock, a denied permission) leaves it in place and leads to the memory
// store.
enum class OpenOutcome { Ok, Damaged, Unavailable };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string reason;
};

// Extended result codes keep the primary code in the low byte: 267 & 0xFF = 11, which is
// SQLITE_CORRUPT.
bool IsDamageCode(int rc) {
    int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Call it before anything else uses db, because sqlite3_errmsg describes the latest call. Without
// a connection, the general text for the code is used.
OpenResult Failure(sqlite3* db, int rc) {
    return {IsDamageCode(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable,
            db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Runs `sql` and returns the first column of its first row as text ("" when there is none).
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    out.clear();
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (const unsigned char* text = sqlite3_column_text(stmt, 0))
            out = reinterpret_cast<const char*>(text);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// SQLite's check reports one problem a line; the log line keeps it short and on one line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    if (text.size() > 160) text = text.substr(0, 160) + "...";
    return text;
}

// Checks that the file is a healthy store of ours (creating the table in an empty database) and
// sets the connection up. The checks only read, so a file that fails them is left as it was found.
OpenResult Configure(sqlite3* db, Mode mode) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    std::string text, objects, version, tableSql;
    if (mode != Mode::Memory) {
        if (int rc = QueryText(db, "PRAGMA quick_check", text); rc != SQLITE_OK) return Failure(db, rc);
        if (text != "ok") return {OpenOutcome::Damaged, "quick check: " + OneLine(text)};
    }
    if (int rc = QueryText(db, "SELECT count(*) FROM sqlite_master", objects); rc != SQLITE_OK)
        return Failure(db, rc);
    if (int rc = QueryText(db, "PRAGMA user_version", version); rc != SQLITE_OK) return Failure(db, rc);
    if (int rc =
            QueryText(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", tableSql);
        rc != SQLITE_OK)
        return Failure(db, rc);
    const bool empty = objects == "0" && version == "0";
    if (!empty && version == "0") return {OpenOutcome::Damaged, "it is another program's database"};
    if (!empty && version != std::to_string(kSchemaVersion))
        return {OpenOutcome::Damaged,
                "schema version " + version + ", expected " + std::to_string(kSchemaVersion)};
    if (!empty && (objects != "1" || tableSql != kCreateTable))
        return {OpenOutcome::Damaged, "its tables are not those of a preferences store"};
    if (mode == Mode::ReadOnlyFile) {
        if (empty) return {OpenOutcome::Unavailable, "it is empty and cannot be set up read-only"};
        return {};
    }
    if (mode == Mode::File) {
        if (int rc = QueryText(db, "PRAGMA journal_mode=WAL", text); rc != SQLITE_OK) return Failure(db, rc);
        if (text != "wal")
            return {OpenOutcome::Unavailable, "the write-ahead log is not available (" + text + ")"};
        // FULL syncs the log on every commit: a write that returned is kept even if the power goes.
        if (int rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return Failure(db, rc);
    }
    if (empty) {
        std::string create = std::string("BEGIN; ") + kCreateTable +
                             "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
        if (int rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            OpenResult failure = Failure(db, rc);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return failure;
        }
    }
    return {};
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

// Sets the store and its log and shared-memory files aside under one new name, all or none: a
// fresh store opened beside a left-behind log would take it for its own and discard it. Each file
// is first linked under the new name, the main file last, and only then are the old names removed
// (the main file last again). So wherever a run is cut short, a set-aside main file has its log
// beside it, and the store left in place is still whole or has lost only a log that lives on in
// the set-aside copy. Where the file system has no hard links the files are renamed, log first.
// Returns the new name of the main file.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& path) {
    static constexpr const char* kSides[] = {"-wal", "-shm"};
    std::error_code ec;
    std::string base = path.string() + ".damaged-" + UtcStamp();
    std::string target = base;
    auto taken = [&ec](const std::string& name) {
        if (std::filesystem::exists(name, ec)) return true;
        for (const char* suffix : kSides)
            if (std::filesystem::exists(name + suffix, ec)) return true;
        return false;
    };
    for (int n = 2; taken(target); ++n)
        target = base + "-" + std::to_string(n);
    // The files to move, sides first and the main file last.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> files;
    for (const char* suffix : kSides) {
        std::filesystem::path side = path.string() + suffix;
        if (std::filesystem::exists(side, ec)) files.emplace_back(side, target + suffix);
    }
    files.emplace_back(path, target);
    auto fail = [&](const std::filesystem::path& from) {
        Log::Error(fmt::format("cannot set the damaged preferences store {} aside ({}): {}", path.string(),
                               from.filename().string(), ec.message()));
        return std::nullopt;
    };

    size_t linked = 0;
    for (; linked < files.size(); ++linked) {
        std::filesystem::create_hard_link(files[linked].first, files[linked].second, ec);
        if (ec) break;
    }
    if (linked == files.size()) {
        for (auto it = files.begin(); it != files.end(); ++it) {
            std::filesystem::remove(it->first, ec);
            if (ec) return fail(it->first); // the copy is whole; the store stays where it is
        }
        return std::filesystem::path(target);
    }
    for (size_t i = 0; i < linked; ++i) {
        std::error_code back;
        std::filesystem::remove(files[i].second, back);
    }

    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved;
    for (const auto& [from, to] : files) {
        std::filesystem::rename(from, to, ec);
        if (!ec) {
            moved.emplace_back(from, to);
            continue;
        }
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            std::error_code back;
            std::filesystem::rename(it->second, it->first, back);
        }
        return fail(from);
    }
    return std::filesystem::path(target);
}

// The file as a URI that opens it read-only and without locks: a read-only folder can hold no
// shared-memory file, and nothing can change the store under it there.
std::string ImmutableUri(const std::string& file) {
    std::string uri = "file:";
    for (unsigned char c : file) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c == 0x7F)
            uri += fmt::format("%{:02X}", c);
        else
            uri += static_cast<char>(c);
    }
    return uri + "?immutable=1";
}

sqlite3* OpenConnection(const std::string& name, OpenResult& result, Mode mode) {
    sqlite3* db = nullptr;
    const int flags = mode == Mode::ReadOnlyFile
                          ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                          : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const std::string target = mode == Mode::ReadOnlyFile ? ImmutableUri(name) : name;
    int rc = sqlite3_open_v2(target.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        result = Failure(db, rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    result = Configure(db, mode);
    if (result.outcome != OpenOutcome::Ok) {
        // Leave a damaged file exactly as found, its log included.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

} // namespace

std::unique_ptr<Prefs> Prefs::OpenInMemory() {
    std::unique_ptr<Prefs> prefs(new Prefs());
    prefs->owner_ = std::this_thread::get_id();
    OpenResult result;
    prefs->db_ = OpenConnection(":memory:", result, Mode::Memory);
    if (!prefs->db_ || !prefs->Prepare())
        Log::Error("cannot create a preferences store in memory: " + result.reason);
    return prefs;
}

// A folder that exists but takes no writes: a read-only file system, or no write permission.
static bool FolderIsReadOnly(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return false;
    if (::access(dir.c_str(), W_OK) == 0) return false;
    return errno == EROFS || errno == EACCES || errno == EPERM;
}

std::unique_ptr<Prefs> Prefs::OpenReadOnly(const std::filesystem::path& dir) {
    const std::filesystem::path path = dir / kFileName;
    std::error_code ec;
    OpenResult result;
    sqlite3* db = std::filesystem::exists(path, ec)
                      ? OpenConnection(path.string(), result, Mode::ReadOnlyFile)
                      : nullptr;
    std::unique_ptr<Prefs> prefs;
    if (db) {
        prefs.reset(new Prefs());
        prefs->owner_ = std::this_thread::get_id();
        prefs->db_ = db;
        prefs->path_ = path;
        if (!prefs->Prepare()) prefs.reset();
    }
    if (prefs) {
        Log::Error(
            fmt::format("the data folder {} is read-only: the saved data is read, but nothing can be saved",
                        dir.string()));
    } else {
        Log::Error(
            fmt::format("the data folder {} is read-only{}; nothing can be saved", dir.string(),
                        result.reason.empty() ? "" : " and its store does not read (" + result.reason + ")"));
        prefs = OpenInMemory();
    }
    prefs->readOnly_ = true;
    return prefs;
}

std::unique_ptr<Prefs> Prefs::Open(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec && FolderIsReadOnly(dir)) return OpenReadOnly(dir);
    std::filesystem::path path = dir / kFileName;
    OpenResult result;
    sqlite3* db = ec ? nullptr : OpenConnection(path.string(), result, Mode::File);
    if (ec) result = {OpenOutcome::Unavailable, ec.message()};
    if (!db && result.outcome == OpenOutcome::Damaged) {
        if (std::optional<std::filesystem::path> aside = SetAside(path)) {
            Log::Error(fmt::format("the preferences store {} is damaged ({}); it was set aside as {} and a "
                                   "fresh store is used",
                                   path.string(), result.reason, aside->string()));
            db = OpenConnection(path.string(), result, Mode::File);
        }
    }
    if (!db) {
        Log::Error(
            fmt::format("cannot open the preferences store {} ({}); preferences are kept in memory for "
                        "this run and will not be saved",
                        path.string(), result.reason));
        return OpenInMemory();
    }
    std::unique_ptr<Prefs> prefs(new Prefs());
    prefs->owner_ = std::this_thread::get_id();
    prefs->db_ = db;
    prefs->path_ = path;
    if (!prefs->Prepare()) {
        Log::Error(fmt::format("cannot use the preferences store {} ({}); preferences are kept in memory for "
                               "this run and will not be saved",
                               path.string(), sqlite3_errmsg(db)));
        return OpenInMemory();
    }
    if (kWriterThread) prefs->StartWriter();
    return prefs;
}

Prefs::~Prefs() {
    assert(batchDepth_ == 0 && "a batch outlives its store");
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        writer_.join(); // commits what was handed over first
    }
    for (sqlite3_stmt* stmt : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

// Needs an open db_. It stops at the first statement that does not compile; those already compiled
// are released by the destructor.
bool Prefs::Prepare() {
    for (int i = 0; i < kStatementCount; ++i)
        if (sqlite3_prepare_v3(db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i],
                               nullptr) != SQLITE_OK)
            return false;
    return true;
}

void Prefs::CheckThread() const {
    assert(std::this_thread::get_id() == owner_ && "the preferences store is used from the main thread only");
}

// An empty view may have no data pointer, which SQLite would bind as NULL instead of "".
static int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay alive
    // until the statement has been stepped and its bindings cleared.
    return sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

sqlite3_stmt* Prefs::Bound(Statement which, std::string_view key) const {
    CheckThread();
    sqlite3_stmt* stmt = statements_[which];
    // Without a statement, getters return their fallback and setters log an error and return
    // false.
    if (!stmt) return nullptr;
    // kDeleteAll has no ?1, so binding a key to it would fail with a range error.
    if (which != kDeleteAll && BindText(stmt, 1, key) != SQLITE_OK) return nullptr;
    return stmt;
}

// The reset ends the read that a stepped SELECT keeps open and allows new bindings; clearing them
// drops the pointers into the caller's text.
static void Finish(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

// Whether the store's files have no room to grow: the disk is (nearly) full, or they have reached
// the process's file size limit. SQLite reports either as a plain write error at times.
static bool NoRoom(const std::filesystem::path& file) {
    if (file.empty()) return false;
    constexpr uint64_t kRoom = 64 * 1024;
    struct statvfs disk {};
    if (::statvfs(file.parent_path().c_str(), &disk) == 0 && uint64_t(disk.f_bavail) * disk.f_frsize < kRoom)
        return true;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    for (const char* suffix : {"", "-wal"}) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file.string() + suffix, ec);
        if (!ec && size + kRoom > limit.rlim_cur) return true;
    }
    return false;
}

// Why a write failed, from SQLite's code and the system's error behind it.
static SaveTrouble TroubleOf(sqlite3* db, const std::filesystem::path& file) {
    if (!db) return SaveTrouble::Failing;
    const int primary = sqlite3_extended_errcode(db) & 0xFF;
    const int error = sqlite3_system_errno(db);
    if (primary == SQLITE_FULL || error == ENOSPC || error == EDQUOT || error == EFBIG)
        return SaveTrouble::Full;
    if (primary == SQLITE_IOERR && NoRoom(file)) return SaveTrouble::Full;
    if (primary == SQLITE_READONLY || error == EROFS || error == EACCES || error == EPERM)
        return SaveTrouble::ReadOnly;
    return SaveTrouble::Failing;
}

bool Prefs::Step(Statement which, bool bound, const char* what, std::string_view key) {
    sqlite3_stmt* stmt = statements_[which];
    int rc = bound && stmt ? sqlite3_step(stmt) : SQLITE_MISUSE;
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) {
        const SaveTrouble trouble = bound && stmt ? TroubleOf(db_, path_) : SaveTrouble::Failing;
        const char* why = trouble == SaveTrouble::Full       ? " (no room on the disk)"
                          : trouble == SaveTrouble::ReadOnly ? " (the data folder takes no writes)"
                                                             : "";
        std::lock_guard lock(mutex_);
        // Said once a key and a kind of trouble: a full disk refuses every save until it has room.
        if (trouble != trouble_ || held_.find(key) == held_.end())
            Log::Error(fmt::format("preferences: cannot {} \"{}\": {}{}", what, key,
                                   bound && db_ ? sqlite3_errmsg(db_) : "the value cannot be stored", why));
        trouble_ = trouble;
    }
    if (stmt) Finish(stmt);
    return ok;
}

std::optional<Prefs::Held> Prefs::Pending(std::string_view key) const {
    if (auto it = batch_.find(key); it != batch_.end()) return it->second;
    std::lock_guard lock(mutex_);
    for (const Changes* changes : {&queued_, &committing_, &held_})
        if (auto it = changes->find(key); it != changes->end()) return it->second;
    return std::nullopt;
}

size_t Prefs::heldWrites() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

SaveTrouble Prefs::saveTrouble() const {
    if (readOnly_) return SaveTrouble::ReadOnly;
    std::lock_guard lock(mutex_);
    return trouble_;
}

bool Prefs::Write(std::string_view key, Held value) {
    if (batchDepth_ > 0) {
        CheckThread();
        batch_.insert_or_assign(std::string(key), std::move(value));
        return true;
    }
    // A write outside a batch lands after every batch before it.
    Flush();
    if (heldWrites() > 0 && !readOnly_) RetryHeld();
    const char* what = value ? "store" : "delete";
    bool ok = false;
    {
        std::lock_guard db(dbMutex_);
        if (!value) {
            ok = Step(kDelete, Bound(kDelete, key) != nullptr, what, key);
        } else if (const auto* text = std::get_if<std::string>(&*value)) {
            sqlite3_stmt* stmt = Bound(kSet, key);
            ok = Step(kSet, stmt && BindText(stmt, 2, *text) == SQLITE_OK, what, key);
        } else {
            sqlite3_stmt* stmt = Bound(kSet, key);
            ok = Step(kSet, stmt && sqlite3_bind_int64(stmt, 2, std::get<int32_t>(*value)) == SQLITE_OK, what,
                      key);
        }
    }
    std::lock_guard lock(mutex_);
    if (ok) {
        if (auto it = held_.find(key); it != held_.end()) held_.erase(it);
        if (held_.empty()) trouble_ = SaveTrouble::None;
    } else {
        held_.insert_or_assign(std::string(key), std::move(value));
    }
    return ok;
}

bool Prefs::RetryHeld() {
    Flush();
    // All in one commit, as a batch's writes were made: a store's records land together or not at all.
    if (heldWrites() > 0) CommitQueued();
    return heldWrites() == 0;
}

Prefs::Batch::Batch(Prefs* prefs) : prefs_(prefs) {
    if (!prefs_) return;
    prefs_->CheckThread();
    ++prefs_->batchDepth_;
}

Prefs::Batch::~Batch() {
    if (prefs_) prefs_->EndBatch();
}

void Prefs::EndBatch() {
    assert(batchDepth_ > 0);
    if (--batchDepth_ > 0 || batch_.empty()) return;
    Submit(std::exchange(batch_, {}));
}

void Prefs::StartWriter() {
    writer_ = std::thread([this] { WriterLoop(); });
}

void Prefs::Submit(Changes changes) {
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, value] : changes)
            queued_.insert_or_assign(key, std::move(value));
    }
    if (writer_.joinable())
        wake_.notify_one();
    else
        CommitQueued();
}

void Prefs::Flush() const {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queued_.empty() && !busy_; });
}

bool Prefs::writing() const {
    std::lock_guard lock(mutex_);
    return !queued_.empty() || busy_;
}

void Prefs::WriterLoop() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
            if (queued_.empty()) return;
        }
        CommitQueued();
    }
}

// Names the first few keys of a failed commit for its log line.
template <class Changes>
static std::string KeysOf(const Changes& changes) {
    constexpr size_t kNamed = 3;
    std::string out;
    size_t n = 0;
    for (const auto& entry : changes) {
        if (n == kNamed) break;
        out += (n++ ? ", \"" : "\"") + entry.first + "\"";
    }
    if (changes.size() > kNamed) out += fmt::format(" and {} more", changes.size() - kNamed);
    return out;
}

void Prefs::CommitQueued() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !busy_; }); // one commit at a time, whichever thread makes it
    // Every batch handed over so far, over the held writes they are newer than: a commit covers
    // whole batches, so the disk only ever shows the state after one of them.
    committing_ = std::exchange(queued_, {});
    for (const auto& [key, value] : held_)
        committing_.try_emplace(key, value);
    busy_ = true;
    lock.unlock();
    SaveTrouble trouble = SaveTrouble::None;
    std::string error;
    bool ok = false;
    {
        std::lock_guard db(dbMutex_);
        ok = CommitTransaction(committing_, trouble, error);
    }
    lock.lock();
    if (ok) {
        held_.clear();
        trouble_ = SaveTrouble::None;
    } else {
        const bool fresh = std::any_of(committing_.begin(), committing_.end(),
                                       [this](const auto& entry) { return !held_.contains(entry.first); });
        const char* why = trouble == SaveTrouble::Full       ? " (no room on the disk)"
                          : trouble == SaveTrouble::ReadOnly ? " (the data folder takes no writes)"
                                                             : "";
        if (trouble != trouble_ || fresh)
            Log::Error(fmt::format("preferences: cannot store {}: {}{}", KeysOf(committing_), error, why));
        held_ = std::move(committing_);
        trouble_ = trouble;
    }
    committing_.clear();
    busy_ = false;
    lock.unlock();
    idle_.notify_all();
}

bool Prefs::CommitTransaction(const Changes& changes, SaveTrouble& trouble, std::string& error) {
    // What SQLite reports is taken before the reset and the rollback, which would change it.
    auto fail = [&](sqlite3_stmt* stmt) {
        trouble = TroubleOf(db_, path_);
        error = db_ ? sqlite3_errmsg(db_) : "there is no store";
        if (stmt) Finish(stmt);
        if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (!db_ || sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(nullptr);
    for (const auto& [key, value] : changes) {
        sqlite3_stmt* stmt = statements_[value ? kSet : kDelete];
        int rc = stmt ? BindText(stmt, 1, key) : SQLITE_MISUSE;
        if (rc == SQLITE_OK && value) {
            const auto* text = std::get_if<std::string>(&*value);
            rc = text ? BindText(stmt, 2, *text) : sqlite3_bind_int64(stmt, 2, std::get<int32_t>(*value));
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) return fail(stmt);
        Finish(stmt);
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(nullptr);
    return true;
}

ValueType Prefs::TypeOf(std::string_view key) const {
    if (const std::optional<Held> pending = Pending(key))
        return !*pending                                        ? ValueType::None
               : std::holds_alternative<std::string>(**pending) ? ValueType::Text
                                                                : ValueType::Integer;
    std::lock_guard db(dbMutex_);
    sqlite3_stmt* stmt = Bound(kGet, key);
    if (!stmt) return ValueType::None;
    ValueType type = ValueType::None;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const int column = sqlite3_column_type(stmt, 0);
        type = column == SQLITE_TEXT      ? ValueType::Text
               : column == SQLITE_INTEGER ? ValueType::Integer
                                          : ValueType::Other;
    } else if (rc != SQLITE_DONE) {
        Log::Error(fmt::format("preferences: cannot read \"{}\": {}", key, sqlite3_errmsg(db_)));
    }
    Finish(stmt);
    return type;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
    if (std::optional<Held> pending = Pending(key)) {
        auto* text = *pending ? std::get_if<std::string>(&**pending) : nullptr;
        return text ? std::move(*text) : std::string(fallback);
    }
    std::lock_guard db(dbMutex_);
    sqlite3_stmt* stmt = Bound(kGet, key);
    if (!stmt) return std::string(fallback);
    std::string out(fallback);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out.assign(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::Error(fmt::format("preferences: cannot read \"{}\": {}", key, sqlite3_errmsg(db_)));
    }
    Finish(stmt);
    return out;
}

int32_t Prefs::GetInt(std::string_view key, int32_t fallback) const {
    if (const std::optional<Held> pending = Pending(key)) {
        const auto* number = *pending ? std::get_if<int32_t>(&**pending) : nullptr;
        return number ? *number : fallback;
    }
    std::lock_guard db(dbMutex_);
    sqlite3_stmt* stmt = Bound(kGet, key);
    if (!stmt) return fallback;
    int32_t out = fallback;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
        sqlite3_int64 value = sqlite3_column_int64(stmt, 0);
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
            out = static_cast<int32_t>(value);
        else
            Log::Warning(
                fmt::format("preferences: \"{}\" holds {}, which is not a 32-bit integer", key, value));
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::Error(fmt::format("preferences: cannot read \"{}\": {}", key, sqlite3_errmsg(db_)));
    }
    Finish(stmt);
    return out;
}

bool Prefs::HasKey(std::string_view key) const {
    if (const std::optional<Held> pending = Pending(key)) return pending->has_value();
    std::lock_guard db(dbMutex_);
    sqlite3_stmt* stmt = Bound(kHas, key);
    if (!stmt) return false;
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::Error(fmt::format("preferences: cannot read \"{}\": {}", key, sqlite3_errmsg(db_)));
    Finish(stmt);
    return rc == SQLITE_ROW;
}

bool Prefs::CopyValue(std::string_view from, std::string_view to) {
    const ValueType type = TypeOf(from);
    if (type == ValueType::None) return false;
    if (Pending(from) || type != ValueType::Other) {
        // A text or an integer goes through the ordinary write, held if it fails.
        if (type == ValueType::Text) return SetString(to, GetString(from));
        return SetInt(to, GetInt(from));
    }
    // Straight on disk, after every write before it.
    Flush();
    if (heldWrites() > 0) RetryHeld();
    bool ok = false;
    {
        std::lock_guard db(dbMutex_);
        sqlite3_stmt* stmt = Bound(kCopy, from);
        ok = Step(kCopy, stmt && BindText(stmt, 2, to) == SQLITE_OK, "copy", from);
    }
    if (ok) {
        // The copy is newer than any write of `to` not yet on disk.
        if (auto it = batch_.find(to); it != batch_.end()) batch_.erase(it);
        std::lock_guard lock(mutex_);
        if (auto it = held_.find(to); it != held_.end()) held_.erase(it);
    }
    return ok;
}

bool Prefs::SameValue(std::string_view a, std::string_view b) const {
    if (Pending(a) || Pending(b)) {
        auto typed = [this](std::string_view key) -> Held {
            switch (TypeOf(key)) {
            case ValueType::Text:
                return GetString(key);
            case ValueType::Integer:
                return GetInt(key);
            default:
                return std::nullopt;
            }
        };
        const Held x = typed(a), y = typed(b);
        return x && y && *x == *y;
    }
    std::lock_guard db(dbMutex_);
    sqlite3_stmt* stmt = Bound(kSame, a);
    if (!stmt || BindText(stmt, 2, b) != SQLITE_OK) {
        if (stmt) Finish(stmt);
        return false;
    }
    const int rc = sqlite3_step(stmt);
    Finish(stmt);
    return rc == SQLITE_ROW;
}

int64_t Prefs::CountKeys(std::string_view exceptPrefix) const {
    Flush();
    std::lock_guard db(dbMutex_);
    sqlite3_stmt* stmt = Bound(kCount, exceptPrefix);
    if (!stmt) return 0;
    int64_t count = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int64(stmt, 0);
    Finish(stmt);
    return count;
}

bool Prefs::SaveCopy(const std::filesystem::path& file) const {
    CheckThread();
    Flush();
    std::lock_guard db(dbMutex_);
    sqlite3_stmt* stmt = nullptr;
    int rc = db_ ? sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &stmt, nullptr) : SQLITE_MISUSE;
    const std::string name = file.string(); // bound without a copy: it must outlive the step
    if (rc == SQLITE_OK) rc = BindText(stmt, 1, name);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) return true;
    Log::Error(fmt::format("preferences: cannot copy the store to {}: {}", file.string(),
                           db_ ? sqlite3_errmsg(db_) : "there is no store"));
    return false;
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    return Write(key, std::string(value));
}

bool Prefs::SetInt(std::string_view key, int32_t value) {
    return Write(key, value);
}

bool Prefs::DeleteKey(std::string_view key) {
    return Write(key, std::nullopt);
}

bool Prefs::DeleteAll() {
    Flush();
    {
        std::lock_guard db(dbMutex_);
        if (!Step(kDeleteAll, Bound(kDeleteAll, {}) != nullptr, "delete", "every key")) return false;
    }
    batch_.clear();
    std::lock_guard lock(mutex_);
    held_.clear();
    trouble_ = SaveTrouble::None;
    return true;
}

bool Prefs::DeleteAllExcept(std::string_view keptPrefix) {
    Flush();
    {
        std::lock_guard db(dbMutex_);
        if (!Step(kDeleteAllExcept, Bound(kDeleteAllExcept, keptPrefix) != nullptr, "delete every key but",
                  keptPrefix))
            return false;
    }
    auto dropped = [keptPrefix](const auto& entry) { return !entry.first.starts_with(keptPrefix); };
    std::erase_if(batch_, dropped);
    std::lock_guard lock(mutex_);
    std::erase_if(held_, dropped);
    if (held_.empty()) trouble_ = SaveTrouble::None;
    return true;
}

// An empty dir, which is what UserDataDir returns on failure, selects the memory store.
void InstallPrefs(Engine& engine, const std::filesystem::path& dir) {
    engine.Provide<Prefs>(dir.empty() ? Prefs::OpenInMemory() : Prefs::Open(dir));
}

} // namespace engine
