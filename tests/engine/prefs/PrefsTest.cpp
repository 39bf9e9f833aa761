/*
 * Checks a key-value store with typed values that lives either in an SQLite file, prefs.db, or in
 * memory. The parameterized tests put both kinds through the same calls. The others mostly work on
 * the file: they damage it, edit it through a separate SQLite connection or take away the room or
 * permission to write, then judge the store by its answers, its log and the files left in the
 * folder. To prove that something reached the disk, a test opens the folder again with a new
 * store, since the one that wrote it could answer from memory.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/prefs/Prefs.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

using testing::TempDir;

// Every store kind the game can get: the same checks run on each.
class PrefsKinds : public ::testing::TestWithParam<bool> {
protected:
    // The parameter true opens a store in tmp_, false one in memory. The fixture owns tmp_, so the
    // folder outlives the store, which is a local of the test body.
    std::unique_ptr<Prefs> Make() { return GetParam() ? Prefs::Open(tmp_.path()) : Prefs::OpenInMemory(); }
    TempDir tmp_;
};

TEST_P(PrefsKinds, ValuesRoundTripByTypeAndTypesDoNotConvert) {
    auto prefs = Make();
    const std::string model = "GameDate\xE8\x9E\xBA\xE6\x97\x8B\xE6\xA1\xA8\xE9\xA3\x9E\xE6\x9C\xBA";
    // The length 3 keeps the NUL and the byte after it; built from the literal alone, the string
    // would end after the first character.
    const std::string withNul("a\0b", 3);
    ASSERT_TRUE(prefs->SetString(model, R"({"Index_Hight":0,"SceneMap":{"12":1}})"));
    ASSERT_TRUE(prefs->SetString("nul", withNul));
    ASSERT_TRUE(prefs->SetString("empty", ""));
    ASSERT_TRUE(prefs->SetString("number text", "42"));
    ASSERT_TRUE(prefs->SetInt("UI_BGM", 1));
    // Both ends of the 32-bit range, where a lost sign or a narrower type would show.
    ASSERT_TRUE(prefs->SetInt("min", INT32_MIN));
    ASSERT_TRUE(prefs->SetInt("max", INT32_MAX));

    EXPECT_EQ(prefs->GetString(model), R"({"Index_Hight":0,"SceneMap":{"12":1}})");
    EXPECT_EQ(prefs->GetString("nul"), withNul);
    EXPECT_EQ(prefs->GetString("empty", "fallback"), "") << "an empty text is a value, not a missing key";
    EXPECT_TRUE(prefs->HasKey("empty"));
    EXPECT_EQ(prefs->GetInt("UI_BGM"), 1);
    EXPECT_EQ(prefs->GetInt("min"), INT32_MIN);
    EXPECT_EQ(prefs->GetInt("max"), INT32_MAX);

    // A value of the wrong type gives the caller's default, as a missing key does. The defaults
    // differ from what a conversion would yield, 42 here and "1" below, so a silent conversion
    // fails the check.
    EXPECT_EQ(prefs->GetInt("number text", -7), -7) << "text is never read as an integer";
    EXPECT_EQ(prefs->GetString("UI_BGM", "fb"), "fb") << "an integer is never read as text";
    EXPECT_EQ(prefs->GetString("absent", "fb"), "fb");
    EXPECT_EQ(prefs->GetInt("absent", 9), 9);
    EXPECT_FALSE(prefs->HasKey("absent"));

    ASSERT_TRUE(prefs->SetInt(model, 5)); // a write replaces the value and its type
    EXPECT_EQ(prefs->GetInt(model), 5);
    EXPECT_EQ(prefs->GetString(model, "fb"), "fb");
}

TEST_P(PrefsKinds, DeleteKeyAndDeleteAll) {
    auto prefs = Make();
    prefs->SetString("userdate", "{}");
    prefs->SetInt("UI_SoundOff", 1);
    prefs->SetString("versionforClear", R"({"version":1})");
    ASSERT_TRUE(prefs->DeleteKey("UI_SoundOff"));
    EXPECT_FALSE(prefs->HasKey("UI_SoundOff"));
    EXPECT_TRUE(prefs->HasKey("userdate"));
    // Deleting a key that is not there succeeds, because the key is absent afterwards either way.
    EXPECT_TRUE(prefs->DeleteKey("never stored"));
    ASSERT_TRUE(prefs->DeleteAll());
    EXPECT_FALSE(prefs->HasKey("userdate"));
    EXPECT_FALSE(prefs->HasKey("versionforClear"));
    // The store must stay usable after DeleteAll. The stored 0 differs from the default 1, so a
    // lost write would show.
    ASSERT_TRUE(prefs->SetInt("UI_SoundOff", 0));
    EXPECT_EQ(prefs->GetInt("UI_SoundOff", 1), 0);
}

// Names the two instances Memory and File in the test output, where gtest would otherwise number
// them.
INSTANTIATE_TEST_SUITE_P(Prefs, PrefsKinds, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "File" : "Memory"; });

TEST(Prefs, ValuesSurviveReopeningAndTheFileIsInWalMode) {
    TempDir tmp;
    {
        // The scope ends this store before the next one opens, so the values read below can only
        // come from the file.
        auto prefs = Prefs::Open(tmp.path());
        EXPECT_EQ(prefs->path(), tmp / "prefs.db");
        prefs->SetString("date_tag", "3");
        prefs->SetInt("UI_BGM", 1);
        prefs->SetString("gone", "x");
        prefs->DeleteKey("gone");
    }
    // Capturing starts before the second Open, because a sound store must reopen without logging a
    // single line.
    LogCapture log;
    auto prefs = Prefs::Open(tmp.path());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(prefs->GetString("date_tag"), "3");
    // The text "3" looks like a number, so this shows that the type is saved along with the value.
    EXPECT_EQ(prefs->GetInt("date_tag", -1), -1);
    EXPECT_EQ(prefs->GetInt("UI_BGM"), 1);
    EXPECT_FALSE(prefs->HasKey("gone"));

    // SQLite records WAL mode in the database file itself, so a plain read-only connection can see
    // what the store chose.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((tmp / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Runs SQL on a connection of its own, past the store. sqlite3_open makes the file when there is
// none, which the case with the foreign table relies on. A failed ASSERT leaves only this helper,
// not the calling test.
void RunSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Fills a store, then overwrites the middle of the file so that its pages no longer add up.
void CorruptPages(const std::filesystem::path& dir) {
    {
        // 400 values of 200 bytes make 80,000 bytes, far more than the 8192 required below. The
        // scope ends the store before its file is read and rewritten.
        auto prefs = Prefs::Open(dir);
        for (int i = 0; i < 400; ++i)
            prefs->SetString("key" + std::to_string(i), std::string(200, 'v'));
    }
    std::string bytes = *ReadFile(dir / "prefs.db");
    // Also keeps the unsigned subtraction in the loop bound from wrapping around.
    ASSERT_GT(bytes.size(), 8192u);
    // Replaces every seventh byte from offset 4196 up to the last 4096 bytes with the low byte of
    // i * 31; at 4196 that is 130076 mod 256 = 28. The SQLite header at the start stays intact, so
    // the file still looks like a database and the damage has to be found in its pages.
    for (size_t i = 4096 + 100; i < bytes.size() - 4096; i += 7)
        bytes[i] = static_cast<char>(i * 31);
    ASSERT_TRUE(WriteFileAtomic(dir / "prefs.db", bytes));
}

// The set-aside database files, without the -wal and -shm files that travel with them.
std::vector<std::filesystem::path> SetAsideFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    // The iterator promises no order, so callers check that there is exactly one match before they
    // use the first.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("prefs.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            out.push_back(entry.path());
    }
    return out;
}

// Each case leaves a prefs.db that the store cannot use in a folder of its own. Opening it must
// move the file aside, log one error that names the new path, and return an empty store that saves
// to disk.
TEST(Prefs, ADamagedStoreIsSetAsideNeverDeletedAndAFreshOneIsUsed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir)> damage;
    };
    const Case cases[] = {
        {"garbage",
         [](const auto& dir) { ASSERT_TRUE(WriteFileAtomic(dir / "prefs.db", std::string(3000, '\x5A'))); }},
        {"another program's database",
         [](const auto& dir) { RunSql(dir / "prefs.db", "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
        {"a later schema version",
         [](const auto& dir) {
             // The store first makes a valid file of its own. The temporary is destroyed at the
             // end of this statement, so the next one changes the version number of a closed
             // store.
             Prefs::Open(dir)->SetInt("UI_BGM", 1);
             RunSql(dir / "prefs.db", "PRAGMA user_version = 7");
         }},
        {"damaged pages", CorruptPages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        c.damage(tmp.path());
        // Read before Open moves the file, as the reference for the byte-for-byte check.
        const std::string before = *ReadFile(tmp / "prefs.db");

        LogCapture log;
        auto prefs = Prefs::Open(tmp.path());
        std::vector<std::filesystem::path> aside = SetAsideFiles(tmp.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), before) << "the damaged file is kept byte for byte";
        std::vector<std::string> errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("damaged"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];

        EXPECT_FALSE(prefs->inMemory());
        // The later-schema case did store this key, so its absence shows that nothing was carried
        // over from the old file.
        EXPECT_FALSE(prefs->HasKey("UI_BGM"));
        ASSERT_TRUE(prefs->SetInt("UI_BGM", 1));
        // Ends the store first, so the value below has to come from the file.
        prefs.reset();
        EXPECT_EQ(Prefs::Open(tmp.path())->GetInt("UI_BGM"), 1);
        EXPECT_EQ(SetAsideFiles(tmp.path()).size(), 1u) << "the fresh store is not set aside again";
    }
}

TEST(Prefs, TheLogAndSharedMemoryOfADamagedStoreAreSetAsideWithIt) {
    TempDir tmp;
    ASSERT_TRUE(WriteFileAtomic(tmp / "prefs.db", std::string(3000, '\x5A')));
    // Different texts in the two companion files let each be told apart from whatever SQLite
    // writes under the same names.
    ASSERT_TRUE(WriteFileAtomic(tmp / "prefs.db-wal", "log bytes"));
    ASSERT_TRUE(WriteFileAtomic(tmp / "prefs.db-shm", "index bytes"));
    LogCapture log;
    auto prefs = Prefs::Open(tmp.path());
    std::vector<std::filesystem::path> aside = SetAsideFiles(tmp.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "log bytes");
    EXPECT_TRUE(std::filesystem::exists(aside[0].string() + "-shm"))
        << "SQLite may rewrite its index, not lose it";
    // The new store is still open and may have a log of its own under this name, so the check is
    // only that the old bytes are gone.
    EXPECT_NE(ReadFile(tmp / "prefs.db-wal"), "log bytes") << "the fresh store does not inherit the old log";
    EXPECT_NE(ReadFile(tmp / "prefs.db-shm"), "index bytes");
    EXPECT_FALSE(prefs->HasKey("anything"));
    EXPECT_TRUE(log.HasErrors()) << "release builds show errors only; a set-aside store must be seen";
}

// Sets two damaged stores aside in one folder. Between the two, the first loses its database file
// but keeps its -shm, so a search for a free name that looked at the database name alone could
// choose the same one again and move the second -shm over the first.
TEST(Prefs, ASetAsideNameIsNeverReusedEvenWhenOnlyItsSharedMemoryFileIsLeft) {
    TempDir tmp;
    ASSERT_TRUE(WriteFileAtomic(tmp / "prefs.db", std::string(3000, '\x5A')));
    Prefs::Open(tmp.path());
    std::vector<std::filesystem::path> first = SetAsideFiles(tmp.path());
    ASSERT_EQ(first.size(), 1u);
    // Only the -shm of the first set-aside store is left under its name.
    std::filesystem::path shm = first[0].string() + "-shm";
    ASSERT_TRUE(WriteFileAtomic(shm, "first index"));
    std::filesystem::rename(first[0], tmp / "kept-elsewhere");
    // A second damaged store, again with a -shm, makes the next Open set files aside once more.
    ASSERT_TRUE(WriteFileAtomic(tmp / "prefs.db", std::string(3000, '\x5B')));
    ASSERT_TRUE(WriteFileAtomic(tmp / "prefs.db-shm", "second index"));
    Prefs::Open(tmp.path());
    EXPECT_EQ(ReadFile(shm), "first index") << "an earlier set-aside file is never overwritten";
}

TEST(Prefs, DeleteAllExceptKeepsOnlyKeysWithThePrefix) {
    for (bool file : {false, true}) {
        TempDir tmp;
        auto prefs = file ? Prefs::Open(tmp.path()) : Prefs::OpenInMemory();
        prefs->SetString("backup.userdate.1", "{");
        // A key equal to the whole prefix is kept, while "backup", one character shorter, is not.
        prefs->SetString("backup.", "x");
        prefs->SetString("backup", "not kept");
        prefs->SetString("userdate", "{}");
        prefs->SetInt("UI_BGM", 1);
        prefs->SetString("\xE8\x9E\xBA", "1");
        ASSERT_TRUE(prefs->DeleteAllExcept("backup."));
        EXPECT_TRUE(prefs->HasKey("backup.userdate.1"));
        EXPECT_TRUE(prefs->HasKey("backup."));
        EXPECT_FALSE(prefs->HasKey("backup"));
        EXPECT_FALSE(prefs->HasKey("userdate"));
        EXPECT_FALSE(prefs->HasKey("UI_BGM"));
        EXPECT_FALSE(prefs->HasKey("\xE8\x9E\xBA"));
        // This lone byte is only the start of a UTF-8 character, and no remaining key begins with
        // it. The call must still succeed and delete the two kept keys.
        ASSERT_TRUE(prefs->DeleteAllExcept("\xE8"));
        EXPECT_FALSE(prefs->HasKey("backup.userdate.1")) << "the prefix is compared byte by byte";
    }
}

TEST(Prefs, AFolderThatCannotHoldTheStoreFallsBackToMemoryWithoutRenamingAnything) {
    TempDir tmp;
    // A plain file where the folder should be stops every user, root included, which removed
    // permissions would not.
    ASSERT_TRUE(WriteFileAtomic(tmp / "not a folder", "x"));
    LogCapture log;
    auto prefs = Prefs::Open(tmp / "not a folder");
    EXPECT_TRUE(prefs->inMemory());
    EXPECT_TRUE(log.HasErrors());
    // The store could not be reached, which is not the same as damaged, so no file may be renamed.
    EXPECT_TRUE(SetAsideFiles(tmp.path()).empty());
    EXPECT_TRUE(prefs->SetString("k", "v"));
    EXPECT_EQ(prefs->GetString("k"), "v");
}

TEST(Prefs, InstallPrefsProvidesTheStoreToTheRun) {
    TempDir tmp;
    {
        // The first run ends with this scope and its store goes with it; the second run has to
        // find the value on disk.
        Engine engine;
        InstallPrefs(engine, tmp.path());
        engine.Get<Prefs>().SetString("userdate", "{}");
    }
    Engine engine;
    InstallPrefs(engine, tmp.path());
    EXPECT_EQ(engine.Get<Prefs>().GetString("userdate"), "{}");
    // An empty path asks for a store in memory, and a second install replaces the store that Get
    // returns.
    InstallPrefs(engine, {});
    EXPECT_TRUE(engine.Get<Prefs>().inMemory());
}

// Puts a value in with a connection of its own, as another program could.
void StoreRaw(const std::filesystem::path& file, const std::string& key, const char* valueSql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // valueSql goes in as an SQL literal, so blobs, reals and NULL can be stored, which SetString
    // and SetInt do not offer. The key is pasted between quotes and must not contain one.
    const std::string sql =
        "INSERT OR REPLACE INTO prefs(key, value) VALUES('" + key + "', " + valueSql + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(Prefs, ValuesOfAnyTypeAreTypedCopiedAsTheyAreAndCompared) {
    TempDir tmp;
    auto prefs = Prefs::Open(tmp.path());
    prefs->SetString("text", "{}");
    prefs->SetString("same text", "{}");
    prefs->SetString("blob bytes as text", "ab");
    prefs->SetInt("one", 1);
    prefs->SetString("backup.x", "kept aside");
    // x'6162' holds the same two bytes as the text "ab" above, and 1.0 equals the integer 1 as a
    // number. Both pairs return in the SameValue checks, where only the type sets them apart.
    StoreRaw(prefs->path(), "blob", "x'6162'");
    StoreRaw(prefs->path(), "real", "1.0");
    StoreRaw(prefs->path(), "null", "NULL");
    // A stored NULL is Other while a missing key is None: the row exists even though its value is
    // null.
    const std::pair<const char*, ValueType> types[] = {
        {"text", ValueType::Text},  {"one", ValueType::Integer}, {"blob", ValueType::Other},
        {"real", ValueType::Other}, {"null", ValueType::Other},  {"absent", ValueType::None}};
    for (const auto& [key, type] : types)
        EXPECT_EQ(prefs->TypeOf(key), type) << key;
    // Five keys set through the store and three raw ones make 8. The argument names a prefix to
    // leave out, so without backup.x 7 remain.
    EXPECT_EQ(prefs->CountKeys(), 8);
    EXPECT_EQ(prefs->CountKeys("backup."), 7);

    for (const char* key : {"text", "one", "blob", "real", "null"}) {
        const std::string copy = std::string("copy of ") + key;
        ASSERT_TRUE(prefs->CopyValue(key, copy)) << key;
        EXPECT_EQ(prefs->TypeOf(copy), prefs->TypeOf(key)) << key;
        // The null case matters here: in SQL, NULL = NULL is not true, so a plain comparison would
        // call the copy different.
        EXPECT_TRUE(prefs->SameValue(key, copy)) << key;
    }
    // A failed copy must not leave a target key behind.
    EXPECT_FALSE(prefs->CopyValue("absent", "copy of absent"));
    EXPECT_FALSE(prefs->HasKey("copy of absent"));
    EXPECT_TRUE(prefs->SameValue("text", "same text"));
    EXPECT_FALSE(prefs->SameValue("blob", "blob bytes as text")) << "a blob is no text of the same bytes";
    // SQL's own 1 = 1.0 is true, so the storage type has to be compared as well.
    EXPECT_FALSE(prefs->SameValue("one", "real")) << "1 is not 1.0";
    // Two missing keys have no values to compare, so even a key and itself do not count as the
    // same.
    EXPECT_FALSE(prefs->SameValue("absent", "absent"));
}

// A file that may not grow past one byte is what a full disk looks like to the store.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops, because its default action ends the process at
    // the first write past the limit. Ignored, the write fails with an error that the store can
    // handle.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        Set(bytes);
    }
    ~FileSizeLimit() { Lift(); }
    // Raises the limit before the old signal handler returns, so no write can meet the default
    // action in between. Both calls only put saved values back, so running this by hand and again
    // from the destructor changes nothing more.
    void Lift() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    void Set(rlim_t bytes) {
        // Lowers the soft limit only. An ordinary user cannot raise a hard limit again, so
        // lowering that one would make Lift fail.
        struct rlimit limit = {bytes, saved_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    struct rlimit saved_ {};
    void (*previous_)(int) = SIG_DFL;
};

TEST(Prefs, WritesTheDiskRefusesAreHeldReadBackAndWrittenOnceThereIsRoom) {
    TempDir tmp;
    auto prefs = Prefs::Open(tmp.path());
    // These two reach the disk before the limit, so the held delete and the held overwrite below
    // each have an older value to hide from reads.
    ASSERT_TRUE(prefs->SetString("gone", "soon"));
    ASSERT_TRUE(prefs->SetString("placement", "old"));
    {
        // The limit applies to every file the process writes, and the end of this scope lifts it.
        FileSizeLimit full(1);
        LogCapture log;
        EXPECT_FALSE(prefs->SetString("userdate", R"({"Gametimes":9})"));
        EXPECT_FALSE(prefs->SetInt("UI_BGM", 1));
        EXPECT_FALSE(prefs->DeleteKey("gone"));
        EXPECT_FALSE(prefs->SetString("placement", "new"));
        EXPECT_TRUE(log.HasErrors());
        EXPECT_EQ(prefs->saveTrouble(), SaveTrouble::Full);
        // Two new keys, one delete and one overwrite: a refused delete is held like any other
        // write.
        EXPECT_EQ(prefs->heldWrites(), 4u);
        EXPECT_EQ(prefs->GetString("userdate"), R"({"Gametimes":9})") << "reads see what was written";
        EXPECT_EQ(prefs->TypeOf("UI_BGM"), ValueType::Integer);
        EXPECT_EQ(prefs->GetInt("UI_BGM"), 1);
        EXPECT_FALSE(prefs->HasKey("gone"));
        EXPECT_EQ(prefs->GetString("placement"), "new");
        EXPECT_FALSE(prefs->RetryHeld()) << "still no room";
        EXPECT_EQ(prefs->heldWrites(), 4u);
    }
    // The next write takes the held ones with it.
    EXPECT_TRUE(prefs->SetString("timeforgame", "{}"));
    EXPECT_EQ(prefs->heldWrites(), 0u);
    EXPECT_EQ(prefs->saveTrouble(), SaveTrouble::None);
    // The first store is still open, but this one shares none of its memory and so shows what the
    // file holds.
    auto reopened = Prefs::Open(tmp.path());
    EXPECT_EQ(reopened->GetString("userdate"), R"({"Gametimes":9})");
    EXPECT_EQ(reopened->GetInt("UI_BGM"), 1);
    EXPECT_FALSE(reopened->HasKey("gone"));
    EXPECT_EQ(reopened->GetString("placement"), "new");
    EXPECT_EQ(reopened->GetString("timeforgame"), "{}");
}

// Root writes everywhere, so the check runs as a user who may not write the folder.
TEST(Prefs, AReadOnlyFolderGivesItsStoreReadOnlyOrAnEmptyOneAndSaysWritesFail) {
    TempDir tmp;
    std::filesystem::create_directories(tmp / "saved");
    std::filesystem::create_directories(tmp / "empty");
    Prefs::Open(tmp / "saved")->SetString("userdate", R"({"Gametimes":9})");
    // The user that the child process switches to must be able to pass through the parent folder
    // to reach the two below.
    std::filesystem::permissions(tmp.path(),
                                 std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    // Without the owner's write permission, a run that is not root is refused as well.
    for (const char* folder : {"saved", "empty"})
        std::filesystem::permissions(tmp / folder, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    // The block runs in a child process, so the change of user does not touch the rest of the
    // tests. The group changes first, since a process that has given up root may no longer change
    // it. Each exit code marks the check that failed, and the child's error output must contain
    // "read-only". Two writes are held at the end: the refused userdate and the guide from the
    // batch.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(10);
            auto saved = Prefs::Open(tmp / "saved");
            if (!saved->readOnly() || saved->inMemory()) std::_Exit(11);
            if (saved->GetString("userdate") != R"({"Gametimes":9})") std::_Exit(12);
            if (saved->SetString("userdate", "{}") || saved->saveTrouble() != SaveTrouble::ReadOnly)
                std::_Exit(13);
            {
                Prefs::Batch batch(saved.get());
                saved->SetString("guide", "{}");
            }
            if (saved->heldWrites() != 2 || saved->GetString("guide") != "{}") std::_Exit(15);
            auto empty = Prefs::Open(tmp / "empty");
            if (!empty->readOnly() || !empty->inMemory() || empty->saveTrouble() != SaveTrouble::ReadOnly)
                std::_Exit(14);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "read-only");
    // Entries can be removed only from a writable folder, so cleaning up needs this permission
    // back.
    for (const char* folder : {"saved", "empty"})
        std::filesystem::permissions(tmp / folder, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "empty")) << "nothing was made there";
}

} // namespace
} // namespace engine
