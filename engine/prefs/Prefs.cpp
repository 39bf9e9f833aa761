#include "engine/prefs/Prefs.h"

#include <cassert>
#include <chrono>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kSchemaVersion = 1;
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
};

enum class OpenOutcome { Ok, Damaged, Unavailable };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string reason;
};

bool IsDamageCode(int rc) {
    int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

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
OpenResult Configure(sqlite3* db, bool inMemory) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    std::string text, objects, version, tableSql;
    if (!inMemory) {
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
    if (!inMemory) {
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

sqlite3* OpenConnection(const std::string& name, OpenResult& result) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        result = Failure(db, rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    result = Configure(db, name == ":memory:");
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
    prefs->db_ = OpenConnection(":memory:", result);
    if (!prefs->db_ || !prefs->Prepare())
        Log::Error("cannot create a preferences store in memory: " + result.reason);
    return prefs;
}

std::unique_ptr<Prefs> Prefs::Open(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path path = dir / kFileName;
    OpenResult result;
    sqlite3* db = ec ? nullptr : OpenConnection(path.string(), result);
    if (ec) result = {OpenOutcome::Unavailable, ec.message()};
    if (!db && result.outcome == OpenOutcome::Damaged) {
        if (std::optional<std::filesystem::path> aside = SetAside(path)) {
            Log::Error(fmt::format("the preferences store {} is damaged ({}); it was set aside as {} and a "
                                   "fresh store is used",
                                   path.string(), result.reason, aside->string()));
            db = OpenConnection(path.string(), result);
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
    return prefs;
}

Prefs::~Prefs() {
    for (sqlite3_stmt* stmt : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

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
    return sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

sqlite3_stmt* Prefs::Bound(Statement which, std::string_view key) const {
    CheckThread();
    sqlite3_stmt* stmt = statements_[which];
    if (!stmt) return nullptr;
    if (which != kDeleteAll && BindText(stmt, 1, key) != SQLITE_OK) return nullptr;
    return stmt;
}

static void Finish(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

bool Prefs::Step(Statement which, bool bound, const char* what, std::string_view key) const {
    sqlite3_stmt* stmt = statements_[which];
    int rc = bound && stmt ? sqlite3_step(stmt) : SQLITE_MISUSE;
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok)
        Log::Error(fmt::format("preferences: cannot {} \"{}\": {}", what, key,
                               bound && db_ ? sqlite3_errmsg(db_) : "the value cannot be stored"));
    if (stmt) Finish(stmt);
    return ok;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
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
    sqlite3_stmt* stmt = Bound(kHas, key);
    if (!stmt) return false;
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::Error(fmt::format("preferences: cannot read \"{}\": {}", key, sqlite3_errmsg(db_)));
    Finish(stmt);
    return rc == SQLITE_ROW;
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    sqlite3_stmt* stmt = Bound(kSet, key);
    return Step(kSet, stmt && BindText(stmt, 2, value) == SQLITE_OK, "store", key);
}

bool Prefs::SetInt(std::string_view key, int32_t value) {
    sqlite3_stmt* stmt = Bound(kSet, key);
    return Step(kSet, stmt && sqlite3_bind_int64(stmt, 2, value) == SQLITE_OK, "store", key);
}

bool Prefs::DeleteKey(std::string_view key) {
    return Step(kDelete, Bound(kDelete, key) != nullptr, "delete", key);
}

bool Prefs::DeleteAll() {
    return Step(kDeleteAll, Bound(kDeleteAll, {}) != nullptr, "delete", "every key");
}

bool Prefs::DeleteAllExcept(std::string_view keptPrefix) {
    return Step(kDeleteAllExcept, Bound(kDeleteAllExcept, keptPrefix) != nullptr, "delete every key but",
                keptPrefix);
}

void InstallPrefs(Engine& engine, const std::filesystem::path& dir) {
    engine.Provide<Prefs>(dir.empty() ? Prefs::OpenInMemory() : Prefs::Open(dir));
}

} // namespace engine
