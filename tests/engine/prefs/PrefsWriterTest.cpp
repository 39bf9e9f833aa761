// The store's writer thread: batches are read at once, land in order, are waited for, and are held
// when the disk refuses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <sqlite3.h>
#include <sys/resource.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

using testing::TempDir;

// Another connection to the store's file that holds its write lock, so that the writer's commit
// waits (within SQLite's busy timeout) until Release; it reads the file as it is on disk.
class WriteLock {
public:
    explicit WriteLock(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() {
        if (releaser_.joinable()) releaser_.join();
        Release();
        sqlite3_close(db_);
    }
    void Release() {
        if (held_.exchange(false)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Releases the lock from another thread after `delay`, while this one waits on the store.
    void ReleaseAfter(std::chrono::milliseconds delay) {
        releaser_ = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            Release();
        });
    }
    // The value of `key` as the file holds it ("-" when absent); inside the lock's own transaction
    // while it is held, so it shows the file before the writer's commit.
    std::string OnDisk(const std::string& key) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::string out = "-";
        if (sqlite3_step(stmt) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    std::atomic<bool> held_ = true;
    std::thread releaser_;
};

TEST(PrefsWriter, PendingBatchesAreReadAtOnceAndLandInOrderBeforeALaterWrite) {
    TempDir tmp;
    auto prefs = Prefs::Open(tmp.path());
    ASSERT_TRUE(prefs->SetString("gone", "x"));
    ASSERT_TRUE(prefs->SetString("a", "0"));
    WriteLock lock(prefs->path());
    {
        Prefs::Batch batch(prefs.get());
        EXPECT_TRUE(prefs->SetString("a", "1"));
        EXPECT_TRUE(prefs->SetInt("n", 7));
        EXPECT_TRUE(prefs->DeleteKey("gone"));
        EXPECT_EQ(prefs->GetString("a"), "1") << "the open batch is read";
    }
    // The writer takes the first batch and waits for the file with it; the second one queues.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        Prefs::Batch batch(prefs.get());
        prefs->SetString("a", "2");
        prefs->SetString("b", "2");
    }
    // Nothing can have reached the file while it is locked.
    EXPECT_EQ(lock.OnDisk("a"), "0");
    EXPECT_EQ(lock.OnDisk("gone"), "x");
    EXPECT_EQ(prefs->GetString("a"), "2");
    EXPECT_EQ(prefs->GetString("b"), "2");
    EXPECT_EQ(prefs->TypeOf("n"), ValueType::Integer);
    EXPECT_EQ(prefs->GetInt("n"), 7);
    EXPECT_FALSE(prefs->HasKey("gone")) << "a pending delete is read as one";
    EXPECT_EQ(prefs->TypeOf("gone"), ValueType::None);
    EXPECT_EQ(prefs->GetString("gone", "fallback"), "fallback");

    // A write outside a batch waits for the batches before it and lands after them.
    lock.ReleaseAfter(std::chrono::milliseconds(100));
    ASSERT_TRUE(prefs->SetString("a", "3"));
    EXPECT_EQ(prefs->heldWrites(), 0u);
    EXPECT_EQ(lock.OnDisk("a"), "3");
    EXPECT_EQ(lock.OnDisk("b"), "2");
    EXPECT_EQ(lock.OnDisk("n"), "7");
    EXPECT_EQ(lock.OnDisk("gone"), "-");
}

TEST(PrefsWriter, NestedBatchesAreOneCommitAtTheOutermostEnd) {
    TempDir tmp;
    auto prefs = Prefs::Open(tmp.path());
    WriteLock lock(prefs->path());
    {
        Prefs::Batch outer(prefs.get());
        {
            Prefs::Batch inner(prefs.get());
            prefs->SetString("inner", "1");
        }
        lock.Release();
        prefs->Flush();
        EXPECT_EQ(lock.OnDisk("inner"), "-") << "the inner batch's end commits nothing";
        prefs->SetString("outer", "1");
    }
    prefs->Flush();
    EXPECT_EQ(lock.OnDisk("inner"), "1");
    EXPECT_EQ(lock.OnDisk("outer"), "1");
}

TEST(PrefsWriter, DestroyingTheStoreWaitsForItsBatchesAndTheFileHoldsThem) {
    TempDir tmp;
    const std::string big(1 << 20, 'm');
    {
        auto prefs = Prefs::Open(tmp.path());
        prefs->SetString("old", "1");
        WriteLock lock(prefs->path());
        {
            Prefs::Batch batch(prefs.get());
            prefs->SetString("GameDate\xE5\xB0\x8F\xE7\x8B\x97", big);
            prefs->SetInt("UI_BGM", 1);
            prefs->DeleteKey("old");
        }
        // The writer is still waiting for the file when the store goes.
        lock.ReleaseAfter(std::chrono::milliseconds(100));
        prefs.reset();
    }
    auto reopened = Prefs::Open(tmp.path());
    EXPECT_EQ(reopened->GetString("GameDate\xE5\xB0\x8F\xE7\x8B\x97"), big);
    EXPECT_EQ(reopened->GetInt("UI_BGM"), 1);
    EXPECT_FALSE(reopened->HasKey("old"));
}

// A file that may not grow past one byte is what a full disk looks like to the store.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {bytes, saved_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    struct rlimit saved_ {};
    void (*previous_)(int) = SIG_DFL;
};

TEST(PrefsWriter, ABatchTheDiskRefusesIsHeldWholeAndGoesWithTheNextOneThatHasRoom) {
    TempDir tmp;
    auto prefs = Prefs::Open(tmp.path());
    ASSERT_TRUE(prefs->SetString("gone", "soon"));
    {
        FileSizeLimit full(1);
        LogCapture log;
        {
            Prefs::Batch batch(prefs.get());
            prefs->SetString("userdate", std::string(20000, 'u'));
            prefs->SetInt("UI_BGM", 1);
            prefs->DeleteKey("gone");
        }
        prefs->Flush();
        EXPECT_TRUE(log.HasErrors());
        EXPECT_EQ(prefs->saveTrouble(), SaveTrouble::Full);
        EXPECT_EQ(prefs->heldWrites(), 3u);
        EXPECT_EQ(prefs->GetString("userdate"), std::string(20000, 'u')) << "reads see what was written";
        EXPECT_EQ(prefs->GetInt("UI_BGM"), 1);
        EXPECT_FALSE(prefs->HasKey("gone"));
        {
            Prefs::Batch batch(prefs.get());
            prefs->SetString("placement", "new");
        }
        prefs->Flush();
        EXPECT_EQ(prefs->heldWrites(), 4u) << "a later batch is refused too and joins the held ones";
        EXPECT_FALSE(prefs->RetryHeld());
    }
    {
        Prefs::Batch batch(prefs.get());
        prefs->SetString("timeforgame", "{}");
    }
    prefs->Flush();
    EXPECT_EQ(prefs->heldWrites(), 0u);
    EXPECT_EQ(prefs->saveTrouble(), SaveTrouble::None);
    prefs.reset();
    auto reopened = Prefs::Open(tmp.path());
    EXPECT_EQ(reopened->GetString("userdate"), std::string(20000, 'u'));
    EXPECT_EQ(reopened->GetInt("UI_BGM"), 1);
    EXPECT_FALSE(reopened->HasKey("gone"));
    EXPECT_EQ(reopened->GetString("placement"), "new");
    EXPECT_EQ(reopened->GetString("timeforgame"), "{}");
}

// Room for a small write but not for a large one: a retry must not land the batch's small records
// without its large one.
TEST(PrefsWriter, HeldWritesOfABatchAreRetriedTogether) {
    TempDir tmp;
    auto prefs = Prefs::Open(tmp.path());
    ASSERT_TRUE(prefs->SetString("currency", "old"));
    ASSERT_TRUE(prefs->SetString("userdate", "old"));
    uintmax_t largest = 0;
    for (const char* suffix : {"", "-wal"})
        largest = std::max(largest, std::filesystem::file_size(prefs->path().string() + suffix));
    {
        FileSizeLimit room(largest + 64 * 1024);
        LogCapture log;
        {
            Prefs::Batch batch(prefs.get());
            prefs->SetString("userdate", std::string(1 << 20, 'g'));
            prefs->SetString("currency", "new");
        }
        prefs->Flush();
        ASSERT_EQ(prefs->heldWrites(), 2u);
        EXPECT_FALSE(prefs->RetryHeld());
        EXPECT_EQ(prefs->heldWrites(), 2u);
    }
    WriteLock disk(prefs->path());
    EXPECT_EQ(disk.OnDisk("currency"), "old") << "the small record waits for the large one";
    disk.Release();
    EXPECT_TRUE(prefs->RetryHeld());
    EXPECT_EQ(disk.OnDisk("currency"), "new");
    EXPECT_EQ(disk.OnDisk("userdate").size(), size_t(1) << 20);
}

TEST(PrefsWriter, DeletingAllAlsoDropsTheOpenBatchAndCountingSeesTheBatchesHandedOver) {
    TempDir tmp;
    auto prefs = Prefs::Open(tmp.path());
    {
        Prefs::Batch batch(prefs.get());
        prefs->SetString("backup.x", "kept");
        prefs->SetString("userdate", "{}");
    }
    EXPECT_EQ(prefs->CountKeys(), 2);
    {
        Prefs::Batch batch(prefs.get());
        prefs->SetString("guide", "{}");
        prefs->SetString("backup.y", "kept");
        ASSERT_TRUE(prefs->DeleteAllExcept("backup."));
        EXPECT_FALSE(prefs->HasKey("guide")) << "written before the delete, so deleted with the rest";
        prefs->SetString("currency", "{}");
    }
    prefs.reset();
    auto reopened = Prefs::Open(tmp.path());
    EXPECT_EQ(reopened->GetString("backup.x"), "kept");
    EXPECT_EQ(reopened->GetString("backup.y"), "kept");
    EXPECT_EQ(reopened->GetString("currency"), "{}");
    EXPECT_FALSE(reopened->HasKey("userdate"));
    EXPECT_FALSE(reopened->HasKey("guide"));
}

} // namespace
} // namespace engine
