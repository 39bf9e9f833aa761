/*
 * Drives the DateManager through whole starts, model loads and saves against a real preference
 * store, and checks what ends up in memory and on disk. A test usually seeds stored texts, calls
 * StartFresh() or InitDateManager() to read the global records, then loads a model through
 * LoadAndWait(), which runs frames until the worker's parsed level map has arrived. Seeds for
 * global records have to be in place before the start, and a model's own progress before its load.
 * Many tests damage one stored value and expect defaults, an error line and a backup copy while
 * the rest survives.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Threads.h"
#include "engine/prefs/Prefs.h"
#include "engine/res/Resources.h"
#include "savedata/DateManager.h"
#include "savedata/JsonHelper.h"
#include "savedata/LevelMapParser.h"
#include "savedata/TextConfig.h"

#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

// A run with an in-memory store, a resources root of its own and the shipped tables (for the
// tuning row and the model versions).
// The shipped model of the highest content version, with it (none: an empty name and 0).
std::pair<std::string, int32_t> NewestContentModel() {
    std::pair<std::string, int32_t> newest{"", 0};
    // The comparison is strict and starts from 0, so a model with version 0 is never picked, and
    // among equal versions the first one met stays. Callers test for version 0 to see that there
    // is none.
    for (const auto& [name, v] : ExcelDataMgr::Instance()->verformdole)
        if (v > newest.second) newest = {name, v};
    return newest;
}

// Holds one engine run per test with its own store, resources folder and worker, and reaches the
// DateManager through its singleton.
class DateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs apart.
        root = fs::path(testing::TempDir()) / ("dm-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "2d_X");
        engine::InstallPrefs(run, "");
        engine::InstallResources(run, root);
        engine::InstallThreads(run, 1);
        // The table file may carry the .bytes extension or none; both names are tried.
        auto config = engine::ReadFile(fs::path(TESSERA_RESOURCES_DIR) / "Config.bytes");
        if (!config) config = engine::ReadFile(fs::path(TESSERA_RESOURCES_DIR) / "Config");
        // Skipping here also skips the test body, so dm staying null does no harm. TearDown still
        // runs and removes the folder.
        if (!config) GTEST_SKIP() << "the build has not generated the tables";
        ExcelDataMgr::Instance()->InitDataFromBytes(
            std::span(reinterpret_cast<const uint8_t*>(config->data()), config->size()));
        ASSERT_NE(ExcelDataMgr::Instance()->GetgameProps(), nullptr);
        dm = DateManager::Instance();
    }
    void TearDown() override { fs::remove_all(root); }

    engine::Prefs& prefs() { return run.Get<engine::Prefs>(); }
    void WriteLevels(const std::string& name, const LevelMap& map) {
        std::ofstream(root / "2d_X" / (name + ".json")) << WriteLevelMap(map);
    }
    // Fills rows of 256 so that coordinates stay within the grid: cell 300 lies at x 44, y 1 and
    // has id firstId + 300. One layer holds up to 65536 cells before y would pass 255.
    static std::vector<VoxelInfo> Cells(int n, int firstId) {
        std::vector<VoxelInfo> cells;
        for (int i = 0; i < n; ++i)
            cells.push_back({i % 256, i / 256, 0, 1, 0, 9, 9, 9, firstId + i}); // rows of the grid
        return cells;
    }
    // The result is handed over during a frame, so sleeping alone would not be enough. Repeated
    // use relies on Load() clearing LoadOver before it returns; otherwise the loop would end at
    // once with the previous model's data. A failed assertion leaves just this helper, and the
    // calling test goes on.
    void LoadAndWait(const std::string& name) {
        dm->Load(name);
        // The parse runs on a worker: give it real time, not just frames, on a busy machine.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!dm->LoadOver && std::chrono::steady_clock::now() < deadline) {
            run.Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(dm->LoadOver);
    }
    // The stored version equals the current one, so the start neither reports a lost key nor
    // clears anything. Other keys are left alone: what a test stored beforehand is read as if by a
    // normal start.
    void StartFresh() {
        prefs().SetString("versionforClear", R"({"version":1})");
        dm->InitDateManager();
    }

    fs::path root;
    engine::Engine run;
    // Set as the last step of SetUp, so it is null if the tables were missing.
    DateManager* dm = nullptr;
};

TEST_F(DateManagerTest, FirstRunOnAnEmptyStoreGivesDefaultsAndTheBuiltInTuning) {
    dm->InitDateManager();
    EXPECT_EQ(prefs().GetString("versionforClear"), R"({"version":1})");
    // The store has no GlobalDate, so the tuning row must hold the built-in values, whatever the
    // shipped table says.
    const auto* row = ExcelDataMgr::Instance()->GetgameProps();
    EXPECT_EQ(row->Power_topLimit, 3000);
    EXPECT_EQ(row->AddPower_CD, 360);
    EXPECT_FLOAT_EQ(row->completion_lowerLimit, 0.5f);
    EXPECT_EQ(row->time_countdown, -1);
    EXPECT_EQ(dm->currency.PaintbucketCount, 3);
    EXPECT_EQ(dm->currency.MagnifierCount, 3);
    EXPECT_EQ(dm->currency.BoomCount, 3);
    // A fresh record starts with full power, which is the row's Power_topLimit.
    EXPECT_EQ(dm->timeforGame.stepnumber, 3000);
    EXPECT_EQ(dm->userDate.Level, "螺旋桨飞机");
    EXPECT_FALSE(prefs().HasKey("userdate")) << "nothing is stored until an owner asks";
}

TEST_F(DateManagerTest, AStoreWithoutTheVersionKeyKeepsItsDataAndSaysSo) {
    prefs().SetInt("UI_SoundOff", 1);
    prefs().SetString("userdate", R"({"Gametimes":9})");
    // Captures from here on, so errors logged while seeding the store would not count.
    engine::LogCapture log;
    dm->InitDateManager();
    // Data without a version key is taken as a lost key and not as an old layout: it is reported,
    // the data stays and the version is stored again.
    EXPECT_TRUE(log.HasErrors());
    EXPECT_EQ(prefs().GetInt("UI_SoundOff"), 1);
    EXPECT_EQ(dm->userDate.Gametimes, 9);
    EXPECT_EQ(prefs().GetString("versionforClear"), R"({"version":1})");
}

TEST_F(DateManagerTest, StoredGlobalDateOverridesTheTuningRowAndFreshRecordsFollowIt) {
    prefs().SetString("GlobalDate",
                      R"({"Power_topLimit":500,"bucket_default_amount":7,"boom_default_amount":1})");
    // The start has to come after the seed, because it reads GlobalDate and builds the fresh
    // currency and power records from it.
    StartFresh();
    EXPECT_EQ(ExcelDataMgr::Instance()->GetgameProps()->Power_topLimit, 500);
    EXPECT_EQ(ExcelDataMgr::Instance()->GetgameProps()->AddPower_CD, 360)
        << "unlisted fields take the defaults";
    EXPECT_EQ(dm->currency.PaintbucketCount, 7);
    EXPECT_EQ(dm->currency.BoomCount, 1);
    // Not stored itself; it follows the overridden Power_topLimit of 500.
    EXPECT_EQ(dm->timeforGame.stepnumber, 500);
}

TEST_F(DateManagerTest, StoredRecordsLoadOverTheDefaults) {
    prefs().SetString("userdate", R"({"Level":"小猫","pros":{"小猫":0.5},"curentState":1})");
    prefs().SetString("currency", R"({"BoomCount":12})");
    prefs().SetString("timeforgame", R"({"stepnumber":42,"StepTime":"2026-12-22T10:00:00"})");
    prefs().SetString("guide", R"({"CreatSceneGuide":true})");
    StartFresh();
    EXPECT_EQ(dm->userDate.Level, "小猫");
    // The enum is stored as its number, 1.
    EXPECT_EQ(dm->userDate.curentState, CurentState::GamingState);
    EXPECT_EQ(dm->currency.BoomCount, 12);
    // The stored currency names BoomCount alone, so the other counts keep their default of 3.
    EXPECT_EQ(dm->currency.PaintbucketCount, 3);
    EXPECT_EQ(dm->timeforGame.stepnumber, 42);
    EXPECT_EQ(dm->timeforGame.StepTime, "2026-12-22T10:00:00");
    EXPECT_TRUE(dm->guide.CreatSceneGuide);
}

TEST_F(DateManagerTest, ADamagedRecordKeepsDefaultsAndItsTextIsKept) {
    engine::LogCapture log;
    // The text is valid JSON, but the count has the wrong type.
    prefs().SetString("currency", R"({"BoomCount":"lots"})");
    StartFresh();
    EXPECT_EQ(dm->currency.BoomCount, 3);
    EXPECT_EQ(prefs().GetString("backup.currency.1"), R"({"BoomCount":"lots"})");
    EXPECT_TRUE(log.HasErrors());
    // This save overwrites the damaged text under the main key, so the backup is then the one
    // place that still has it.
    dm->SetCurrencyDate();
    EXPECT_EQ(prefs().GetString("backup.currency.1"), R"({"BoomCount":"lots"})") << "a save does not lose it";
}

TEST_F(DateManagerTest, FirstPlayMarksTheModelAndMapsOnlyTheFirstLevel) {
    StartFresh();
    WriteLevels("小狗", {{"0", Cells(3, 10)}, {"1", Cells(2, 20)}});
    LoadAndWait("小狗");
    // A key that is just the model's name marks it as played. The progress record is separate and
    // is not written until SaveGameDate().
    EXPECT_EQ(prefs().GetString("小狗"), "1");
    EXPECT_FALSE(prefs().HasKey("GameDate小狗"));
    EXPECT_EQ(dm->userDate.Level, "小狗");
    EXPECT_EQ(dm->voxelInfos.size(), 2u);
    // Ids 10 to 12 of level "0" are entered as unpainted. Level "1" with ids 20 and 21 is parsed
    // into voxelInfos but stays out of the map for now.
    EXPECT_EQ(dm->gameDate.SceneMap, (CellStateMap{{"10", 0}, {"11", 0}, {"12", 0}}));
    dm->SaveGameDate();
    EXPECT_TRUE(prefs().HasKey("GameDate小狗"));
}

TEST_F(DateManagerTest, SavedProgressLoadsBack) {
    StartFresh();
    // Four levels make the stored Level 3 a valid index; with fewer it would be pulled back into
    // range.
    WriteLevels("tree", {{"0", Cells(4, 1)}, {"1", Cells(1, 5)}, {"2", Cells(1, 6)}, {"3", Cells(1, 7)}});
    prefs().SetString("GameDatetree", R"({"Level":3,"BoxHight":2,"SceneMap":{"1":1,"2":0}})");
    LoadAndWait("tree");
    EXPECT_EQ(dm->gameDate.Level, 3) << "the stored record replaces the fresh one";
    EXPECT_EQ(dm->gameDate.BoxHight, 2);
    EXPECT_EQ(dm->gameDate.SceneMap.at("1"), 1);
}

TEST_F(DateManagerTest, VersionRepairCarriesProgressAsTheFirstCellsOfEveryLevel) {
    // The model's content version in the shipped tables decides; force a repair by starting below it.
    const auto [model, version] = NewestContentModel();
    if (version == 0) GTEST_SKIP() << "no shipped model has a content version above 0";
    struct Case {
        float p;
        int n;
        int painted;
    };
    // The painted count is p * n rounded to the nearest whole number, with halves going to the
    // even one: 0.25 * 10 = 2.5 gives 2, 0.25 * 3 = 0.75 gives 1, and 0.5 * 1 = 0.5 gives 0.
    for (Case c :
         {Case{0.25f, 10, 2}, Case{0.25f, 3, 1}, Case{0.5f, 1, 0}, Case{1.0f, 4, 4}, Case{0.0f, 5, 0},
          // The float's own product: 0.7f * 10 is 7, though 0.7f is a little below 0.7.
          Case{0.7f, 10, 7}, Case{0.9f, 10, 9}, Case{0.3f, 10, 3}}) {
        // Clears what the previous case stored, so that this start begins from an empty store.
        prefs().DeleteAll();
        StartFresh();
        // One below the model's version is enough to trigger the repair. It has to be set after
        // StartFresh(), which reads the record anew.
        dm->userDate.version = version - 1;
        dm->userDate.pros[model] = c.p;
        WriteLevels(model, {{"0", Cells(c.n, 100)}, {"1", Cells(c.n, 200)}});
        // A stored map from the older content. Its ids may no longer fit the model, so the repair
        // must drop it and work from the progress fraction instead.
        prefs().SetString("GameDate" + model, R"({"SceneMap":{"100":1}})");
        LoadAndWait(model);
        EXPECT_EQ(dm->userDate.version, version);
        EXPECT_TRUE(dm->gameDate.SceneMap.empty());
        // The fraction is applied to each level by itself, not just to the one being played.
        for (const auto& [level, cells] : dm->voxelInfos) {
            int painted = 0;
            for (size_t i = 0; i < cells.size(); ++i) {
                painted += cells[i].ISdyeing;
                if (cells[i].ISdyeing) {
                    EXPECT_LT(static_cast<int>(i), c.painted) << "the first cells are painted";
                }
            }
            // Together with the index check above, the exact count means that precisely the first
            // cells are painted, with no gap.
            EXPECT_EQ(painted, c.painted) << "p=" << c.p << " n=" << c.n << " level " << level;
        }
    }
    // Already at the model's version: the stored map stays and nothing is marked.
    prefs().DeleteAll();
    StartFresh();
    // An equal version must not trigger the repair: progress of 0.5 would otherwise paint five of
    // the ten cells.
    dm->userDate.version = version;
    dm->userDate.pros[model] = 0.5f;
    WriteLevels(model, {{"0", Cells(10, 100)}});
    prefs().SetString("GameDate" + model, R"({"SceneMap":{"100":1}})");
    LoadAndWait(model);
    EXPECT_EQ(dm->gameDate.SceneMap.size(), 1u);
    for (const VoxelInfo& v : dm->voxelInfos.at("0"))
        EXPECT_EQ(v.ISdyeing, 0);
}

TEST_F(DateManagerTest, AnUnreadableSavedProgressKeepsTheFreshRecordAtLevelZero) {
    StartFresh();
    WriteLevels("tree", {{"0", Cells(4, 1)}});
    // A leftover from earlier play, outside this one-level model. The load has to reset it even
    // though the stored text cannot be read.
    dm->gameDate.Level = 5;
    prefs().SetString("GameDatetree", "{\"Level\":");
    LoadAndWait("tree");
    EXPECT_EQ(dm->gameDate.Level, 0);
    EXPECT_EQ(prefs().GetString("backup.GameDatetree.1"), "{\"Level\":");
}

TEST_F(DateManagerTest, MissingOrMalformedLevelDataFinishesWithAnEmptyMap) {
    StartFresh();
    // Here the file exists and parses as JSON, but a coordinate is a string. The other name has no
    // file at all.
    std::ofstream(root / "2d_X" / "broken.json") << R"({"0":[{"x":"oops"}]})";
    for (const char* name : {"absent", "broken"}) {
        engine::LogCapture log;
        // A failed load still has to set LoadOver, or a caller that waits for it would hang; here
        // the wait would run out after 20 seconds.
        LoadAndWait(name);
        EXPECT_TRUE(dm->voxelInfos.empty()) << name;
        EXPECT_TRUE(log.HasErrors()) << name;
    }
}

TEST_F(DateManagerTest, EveryDistinctDamageIsKeptUnderItsOwnBackupUpToTheCap) {
    StartFresh();
    engine::LogCapture log;
    // An unnumbered backup already in the store. Its text counts as kept, so the same damage met
    // again needs no new slot.
    prefs().SetString("backup.currency", "{old");
    // The second "{a" and the "{old" are known already, so a to e fill slots 1 to 5 and "{f" finds
    // no slot left.
    const std::vector<std::string> damage = {"{a", "{b", "{a", "{old", "{c", "{d", "{e", "{f"};
    for (const std::string& text : damage) {
        prefs().SetString("currency", text);
        dm->GetCurrencyDate();
    }
    EXPECT_EQ(prefs().GetString("backup.currency"), "{old") << "the backup of earlier versions stays";
    for (int n = 1; n <= DateManager::kMaxBackups; ++n)
        EXPECT_EQ(prefs().GetString("backup.currency." + std::to_string(n)),
                  std::string("{") + "abcde"[n - 1])
            << "slot " << n << ": each distinct text once, in order, never overwritten";
    EXPECT_FALSE(prefs().HasKey("backup.currency.6"));
    const auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    // The last error belongs to "{f", the one text that could not be backed up.
    EXPECT_NE(errors.back().find("not kept"), std::string::npos) << errors.back();
}

TEST_F(DateManagerTest, AnUnreadableVersionRecordIsAnErrorAndWipesNothing) {
    // Broken JSON, a version of the wrong type, an array in place of an object, a missing member,
    // and two numbers below the first valid version, 1. None of them may pass for an older layout,
    // because that would clear the store.
    for (const char* damaged :
         {"{\"version\":", "{\"version\":\"one\"}", "[1]", "{}", "{\"version\":0}", "{\"version\":-1}"}) {
        SCOPED_TRACE(damaged);
        prefs().DeleteAll();
        prefs().SetString("versionforClear", damaged);
        prefs().SetString("userdate", R"({"Gametimes":9})");
        prefs().SetInt("UI_SoundOff", 1);
        engine::LogCapture log;
        dm->InitDateManager();
        EXPECT_TRUE(log.HasErrors());
        EXPECT_EQ(dm->userDate.Gametimes, 9);
        EXPECT_EQ(prefs().GetInt("UI_SoundOff"), 1);
        EXPECT_EQ(prefs().GetString("versionforClear"), R"({"version":1})")
            << "the current version is stored again";
        EXPECT_EQ(prefs().GetString("backup.versionforClear.1"), damaged);
    }
}

// Only a store of an older layout is cleared, and only after a copy of it is kept beside it; a
// newer game's store is left as that game wrote it.
TEST_F(DateManagerTest, OnlyAnOlderLayoutClearsTheStoreAndACopyOfItIsKept) {
    const fs::path data = root / "data";
    // Replaces the in-memory store with one on disk, because the copy made before a clear is
    // looked for as a file.
    engine::InstallPrefs(run, data);
    prefs().SetString("versionforClear", R"({"version":1})");
    prefs().SetString("userdate", R"({"Gametimes":9})");
    prefs().SetString("backup.userdate.1", "{damaged");
    // Raising the version the game expects makes the stored version 1 an older layout.
    dm->storeVersion = 2;
    engine::LogCapture log;
    dm->InitDateManager();
    EXPECT_TRUE(log.HasErrors());
    EXPECT_FALSE(prefs().HasKey("userdate"));
    EXPECT_EQ(prefs().GetString("backup.userdate.1"), "{damaged") << "backups survive the clear";
    EXPECT_EQ(prefs().GetString("versionforClear"), R"({"version":2})");
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().starts_with("prefs.db.cleared-")) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    // Prefs::Open takes a folder and looks for prefs.db in it, so the copy is put under that name
    // in a folder of its own.
    fs::create_directories(root / "copy");
    fs::copy_file(copies[0], root / "copy" / "prefs.db");
    EXPECT_EQ(engine::Prefs::Open(root / "copy")->GetString("userdate"), R"({"Gametimes":9})");

    // Now the store says 2 while the game expects 1, as when an older game opens a newer store.
    // The records are read, and nothing is cleared or given a lower version.
    dm->storeVersion = 1;
    prefs().SetString("userdate", R"({"Gametimes":4})");
    dm->InitDateManager();
    EXPECT_EQ(dm->userDate.Gametimes, 4);
    EXPECT_EQ(prefs().GetString("versionforClear"), R"({"version":2})")
        << "a newer layout is not written over";
}

TEST_F(DateManagerTest, AWrongTypedMemberKeepsItsDefaultAndTheRestOfTheRecordIsKept) {
    engine::LogCapture log;
    // Two members are damaged in different places: pro falls back to 0, while in pros the null
    // entry "b" is dropped and "a" stays. The backup holds the complete original text.
    prefs().SetString("userdate", R"({"Gametimes":9,"pro":null,"pros":{"a":0.5,"b":null}})");
    StartFresh();
    EXPECT_EQ(dm->userDate.Gametimes, 9);
    EXPECT_EQ(dm->userDate.pro, 0.0f);
    EXPECT_EQ(dm->userDate.pros, (std::map<std::string, float>{{"a", 0.5f}}));
    EXPECT_TRUE(log.HasErrors());
    EXPECT_EQ(prefs().GetString("backup.userdate.1"),
              R"({"Gametimes":9,"pro":null,"pros":{"a":0.5,"b":null}})");
    // A bad progress value saves as a number the next start reads back.
    dm->userDate.pro = std::nanf("");
    // JSON has no way to write NaN. Put in as it is, it would make the whole record unreadable at
    // the next start and lose Gametimes and pros with it.
    dm->SetLevel();
    StartFresh();
    EXPECT_EQ(dm->userDate.Gametimes, 9);
    EXPECT_EQ(dm->userDate.pros.at("a"), 0.5f);
}

TEST_F(DateManagerTest, ASavedLevelOrStepOutsideTheModelIsReadWithinItWithAnErrorLine) {
    StartFresh();
    WriteLevels("two", {{"0", Cells(3, 10)}, {"1", Cells(2, 20)}});
    struct Case {
        int level, step;         // saved
        int readLevel, readStep; // read
    };
    // With two levels, the level is brought into 0 to 1 and the step into 1 to 2. So level 3
    // becomes 1 and -1 becomes 0; step 0 and -5 become 1, and 9 becomes 2.
    for (const Case c : {Case{1, 2, 1, 2}, Case{3, 1, 1, 1}, Case{-1, 1, 0, 1}, Case{0, 0, 0, 1},
                         Case{0, -5, 0, 1}, Case{0, 9, 0, 2}}) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.step));
        const std::string stored = "{\"Level\":" + std::to_string(c.level) +
                                   ",\"BoxHight\":" + std::to_string(c.step) + ",\"SceneMap\":{\"10\":1}}";
        prefs().SetString("GameDatetwo", stored);
        engine::LogCapture log;
        LoadAndWait("two");
        EXPECT_EQ(dm->gameDate.Level, c.readLevel);
        EXPECT_EQ(dm->gameDate.BoxHight, c.readStep);
        EXPECT_EQ(dm->gameDate.SceneMap.at("10"), 1) << "the rest of the record is read";
        // An error is due exactly when a value had to be changed; a record within range loads
        // silently.
        EXPECT_EQ(log.HasErrors(), c.level != c.readLevel || c.step != c.readStep);
        // A bad record is no fault of the level map, so the model still counts as opened.
        EXPECT_FALSE(dm->LevelMapFailed());
    }
}

TEST_F(DateManagerTest, LevelDataThatCouldNeverBeFinishedIsRefusedAndItsProgressKept) {
    StartFresh();
    // Starts from three valid cells and applies one change, so a refusal can be traced to that
    // change alone.
    auto changed = [](std::function<void(std::vector<VoxelInfo>&)> change) {
        std::vector<VoxelInfo> cells = Cells(3, 10);
        change(cells);
        return cells;
    };
    struct Case {
        const char* what;
        LevelMap map;
        const char* named; // in the reason, or none for a map that opens
    };
    const Case cases[] = {
        {"no level", {}, "no level"},
        {"a level without cells", {{"0", Cells(3, 10)}, {"1", {}}}, "level \"1\" has no cells"},
        {"number 0", {{"0", changed([](auto& c) { c[1].Index = 0; })}}, "number 0"},
        {"a number past the bar", {{"0", changed([](auto& c) { c[2].Index = 20; })}}, "number 20"},
        {"a huge coordinate", {{"0", changed([](auto& c) { c[0].x = 1 << 30; })}}, "lies at"},
        {"a negative coordinate", {{"0", changed([](auto& c) { c[0].z = -1; })}}, "lies at"},
        {"every cell painted",
         {{"0", changed([](auto& c) {
               // With all cells painted there would be nothing left to do, and the level could
               // never be completed by painting.
               for (VoxelInfo& v : c)
                   v.ISdyeing = 1;
           })}},
         "painted already"},
        {"some cells painted, numbers 1 and 19, the grid's far corner",
         {{"0", changed([](auto& c) {
               // The limits that are still allowed: 19 is the highest number, 255 the highest
               // coordinate, and two cells are left to paint.
               c[0].ISdyeing = 1;
               c[1].Index = 19;
               c[2].x = c[2].y = c[2].z = 255;
           })}},
         nullptr},
    };
    const std::string stored = R"({"Level":0,"SceneMap":{"10":1}})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLevels("odd", c.map);
        prefs().SetString("GameDateodd", stored);
        dm->userDate.pros["odd"] = 0.5f;
        engine::LogCapture log;
        LoadAndWait("odd");
        // The map that opens ends here; the checks below are about refused ones.
        if (!c.named) {
            EXPECT_FALSE(dm->LevelMapFailed()) << dm->LevelMapError();
            EXPECT_FALSE(log.HasErrors());
            continue;
        }
        EXPECT_TRUE(dm->LevelMapFailed());
        EXPECT_NE(dm->LevelMapError().find(c.named), std::string::npos) << dm->LevelMapError();
        EXPECT_TRUE(log.HasErrors());
        EXPECT_TRUE(dm->voxelInfos.empty());
        // Differs from the 0.5 already stored for the model, so a SetLevel() that wrongly saved
        // would show in pros.
        dm->userDate.pro = 0;
        dm->SaveGameDate();
        dm->SetLevel();
        // Both saves ran after the refusal and must have left this model's record untouched.
        EXPECT_EQ(prefs().GetString("GameDateodd"), stored) << "its saved progress is kept";
        EXPECT_EQ(dm->userDate.pros.at("odd"), 0.5f);
    }
}

// A model opened after another starts from its own record or a fresh one, whatever goes wrong.
TEST_F(DateManagerTest, NothingOfThePreviousModelCarriesIntoTheNext) {
    StartFresh();
    // Five levels, so that the saved level and step below are the model's own.
    WriteLevels("first", {{"0", Cells(3, 10)},
                          {"1", Cells(1, 20)},
                          {"2", Cells(1, 21)},
                          {"3", Cells(1, 22)},
                          {"4", Cells(1, 23)}});
    WriteLevels("fresh", {{"0", Cells(2, 50)}});
    WriteLevels("damaged", {{"0", Cells(2, 60)}});
    std::ofstream(root / "2d_X" / "malformed.json") << R"({"0":[{"x":"oops"}]})";
    const std::string firstRecord =
        R"({"Level":3,"BoxHight":4,"Index_Hight":2,"SceneMap":{"10":1,"11":1},"userPoints":{"0":[10,11]}})";
    struct Case {
        const char* model;
        const char* stored; // its GameDate text, or none
        bool mapFails;
    };
    // The four cases are no record at all, a record that cannot be read, and a valid record whose
    // map is absent or malformed. In the last two even the valid record must not be applied.
    for (Case c : {Case{"fresh", nullptr, false}, Case{"damaged", "{\"Level\":", false},
                   Case{"missing", R"({"Level":1,"SceneMap":{"7":1}})", true},
                   Case{"malformed", R"({"Level":1,"SceneMap":{"7":1}})", true}}) {
        SCOPED_TRACE(c.model);
        // The first model is loaded again before each case, so there are always foreign values in
        // memory that could leak.
        prefs().SetString("GameDatefirst", firstRecord);
        LoadAndWait("first");
        // Makes sure those values really are in place; otherwise the checks below would pass
        // without proving anything.
        ASSERT_EQ(dm->gameDate.BoxHight, 4);
        ASSERT_FALSE(dm->LevelMapFailed());
        const std::string key = std::string("GameDate") + c.model;
        if (c.stored) prefs().SetString(key, c.stored);
        engine::LogCapture log;
        LoadAndWait(c.model);
        // Step 1, index 0 and level 0 are the values of a fresh record, against 4, 2 and 3 in the
        // first model.
        EXPECT_EQ(dm->gameDate.BoxHight, 1);
        EXPECT_EQ(dm->gameDate.Index_Hight, 0);
        EXPECT_EQ(dm->gameDate.Level, 0);
        EXPECT_TRUE(dm->gameDate.userPoints.empty());
        EXPECT_EQ(dm->gameDate.SceneMap.count("10"), 0u) << "no cell of the previous model";
        EXPECT_EQ(dm->LevelMapFailed(), c.mapFails);
        if (c.mapFails) {
            EXPECT_TRUE(dm->voxelInfos.empty());
            EXPECT_FALSE(dm->LevelMapError().empty());
            EXPECT_TRUE(log.HasErrors());
            dm->userDate.pros[c.model] = 0.5f;
            dm->userDate.pro = 0;
            dm->SaveGameDate();
            dm->SetLevel();
            // Both failing cases have a stored text, so the pointer is not null here.
            EXPECT_EQ(prefs().GetString(key), c.stored)
                << "a model that did not open keeps its saved progress";
            EXPECT_EQ(dm->userDate.pros.at(c.model), 0.5f);
        } else {
            dm->SaveGameDate();
            // These models did open, so saving is allowed. Reading the text back shows that the
            // stored record is free of the first model's cells too, not just the one in memory.
            auto saved = JsonUtil::JsonHelper::ToObject<GameDate>(prefs().GetString(key));
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->BoxHight, 1);
            EXPECT_EQ(saved->SceneMap.count("10"), 0u);
        }
        prefs().DeleteKey(key);
    }
}

TEST_F(DateManagerTest, ASecondLoadDropsTheFirstLoadsLateMap) {
    StartFresh();
    // The first map is small, so its result comes back long before the second's large one.
    WriteLevels("small", {{"0", Cells(2, 7)}});
    // 65536 cells fill a whole 256 x 256 layer and keep the worker busy for a while. Their ids
    // start at 1000000, far from the 7 used by the small model.
    WriteLevels("big", {{"0", Cells(65536, 1000000)}, {"1", Cells(1, 9)}});
    dm->Load("small");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Frames run only until the played mark appears, which shows that the first load has got as
    // far as the worker. Running on would let its result arrive and spoil the overlap.
    while (!prefs().HasKey("small") && std::chrono::steady_clock::now() < deadline)
        run.Frame(1.0f / 60.0f);
    ASSERT_TRUE(prefs().HasKey("small")) << "the first map went to the worker";
    ASSERT_FALSE(dm->LoadOver) << "its result can only arrive in a later frame";
    // Starts the second load while the first result is still pending. That result then turns up
    // during these frames and has to be thrown away.
    LoadAndWait("big");
    EXPECT_EQ(dm->userDate.Level, "big");
    ASSERT_EQ(dm->voxelInfos.size(), 2u);
    EXPECT_EQ(dm->voxelInfos.at("0").size(), 65536u);
    // The ids of level "0" alone; the single cell of level "1" is not mapped yet.
    EXPECT_EQ(dm->gameDate.SceneMap.size(), 65536u);
    EXPECT_EQ(dm->gameDate.SceneMap.count("7"), 0u) << "nothing of the first model";
    EXPECT_EQ(dm->newobj, nullptr);
}

TEST_F(DateManagerTest, TextConfigPinsEveryLoadAndSaveToOneModel) {
    StartFresh();
    WriteLevels("fixed", {{"0", Cells(2, 1)}});
    dm->userDate.Level = "before";
    // A name set here overrides the one given to Load(), so "other" needs no level file: the data
    // comes from fixed.json.
    TextConfig::Instance()->TextModleName = "fixed";
    LoadAndWait("other");
    // The pinned model does not replace the player's own choice, and the save below goes under the
    // pinned name as well.
    EXPECT_EQ(dm->userDate.Level, "before");
    EXPECT_EQ(prefs().GetString("fixed"), "1");
    dm->SaveGameDate();
    EXPECT_TRUE(prefs().HasKey("GameDatefixed"));
    EXPECT_FALSE(prefs().HasKey("GameDatebefore"));
}

TEST_F(DateManagerTest, SetLevelAddsOrReplacesTheModelsProgress) {
    StartFresh();
    dm->userDate.Level = "a";
    dm->userDate.pro = 0.25f;
    dm->SetLevel();
    dm->userDate.pro = 0.75f;
    // The second call for "a" replaces 0.25 with 0.75; after that "b" is added beside it.
    dm->SetLevel();
    dm->userDate.Level = "b";
    dm->userDate.pro = 1;
    dm->SetLevel();
    auto stored = JsonUtil::JsonHelper::ToObject<UserDate>(prefs().GetString("userdate"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pros, (std::map<std::string, float>{{"a", 0.75f}, {"b", 1.0f}}));
}

// The store of progress as the game makes it: its records in one batch, committed by the store's
// writer thread; the file holds the text the generic tree writer gives, byte for byte.
TEST_F(DateManagerTest, StoredProgressIsTheTreeWritersTextOnDiskAfterTheWriterIsDone) {
    engine::InstallPrefs(run, root / "data");
    StartFresh();
    // The ids run from -5 to 294, so the map's keys include negative numbers, and their order as
    // text differs from their order as numbers.
    WriteLevels("tree", {{"0", Cells(300, -5)}, {"1", Cells(40, 1000)}});
    LoadAndWait("tree");
    ASSERT_EQ(dm->gameDate.SceneMap.size(), 300u);
    int n = 0;
    // Every third entry is painted, starting with the first, which makes 100 of 300.
    for (auto& [id, state] : dm->gameDate.SceneMap)
        state = n++ % 3 == 0 ? 1 : 0;
    dm->gameDate.Level = 0;
    // Unsorted points with a negative one: a list has to keep its order when written.
    dm->gameDate.userPoints = {{"0", {3, -1, 12}}};
    dm->userDate.pro = 0.3f;
    {
        // Groups the three saves; the batch ends with this block, before the store is read below.
        engine::Prefs::Batch batch(&prefs());
        dm->SetCurrencyDate();
        dm->SaveGameDate();
        dm->SetLevel();
    }
    const std::string tree = recordjson::Dump(recordjson::ToValue(dm->gameDate));
    EXPECT_EQ(prefs().GetString("GameDatetree"), tree) << "read back before the writer is done";
    // This has to come before the file is opened again: the old store finishes its pending writes
    // as it goes, and without that the new connection might read older text.
    engine::InstallPrefs(run, ""); // the file's store goes, and waits for its writer
    auto reopened = engine::Prefs::Open(root / "data");
    EXPECT_EQ(reopened->GetString("GameDatetree"), tree);
    EXPECT_EQ(reopened->GetString("userdate"), recordjson::Dump(recordjson::ToValue(dm->userDate)));
    EXPECT_EQ(reopened->GetString("currency"), recordjson::Dump(recordjson::ToValue(dm->currency)));
}

TEST_F(DateManagerTest, SceneryRecordsRoundTripAndAnUnreadableOneChangesNothing) {
    StartFresh();
    dm->creatModel.usingNames = {"tree"};
    dm->creatModel.Times = 2;
    dm->SaveCreatModel("Dream Town");
    // Emptied in memory, so the 2 below can come from nowhere but the store.
    dm->creatModel = {};
    dm->LoadCreatModel("Dream Town");
    EXPECT_EQ(dm->creatModel.Times, 2);
    prefs().SetString("creatModelDream Island", "{");
    dm->LoadCreatModel("Dream Island");
    // The unreadable record leaves what was loaded before in place instead of resetting it.
    EXPECT_EQ(dm->creatModel.Times, 2);
}

// A value no build of the game writes, put in with a connection of its own.
void StoreBlob(const fs::path& store, const std::string& key) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // The value is a blob of three bytes, which is neither text nor an integer; the key is bound
    // as parameter 1.
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, x'00ff10')", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the key.
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // that still has one open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Every record damaged every way: the other records and the model's painted cells come through,
// and what stood in the damaged one is kept and reported.
TEST_F(DateManagerTest, EveryRecordDamagedEveryWayLosesNothingElse) {
    // A model with a content version, so that a lost summary would run the version repair on it.
    const auto [model, version] = NewestContentModel();
    if (version == 0) GTEST_SKIP() << "no shipped model has a content version above 0";
    std::string scenery;
    // Takes the last scenery that has a name; which one it is does not matter to the test.
    for (const auto& [name, models] : ExcelDataMgr::Instance()->ModelToSceneName)
        if (!name.empty()) scenery = name;
    ASSERT_FALSE(scenery.empty());
    WriteLevels(model, {{"0", Cells(4, 100)}, {"1", Cells(4, 200)}});
    const std::string gameKey = "GameDate" + model, sceneryKey = "creatModel" + scenery;
    // One valid text for each of the eight records. The summary has the model's current version,
    // so an intact one causes no repair, and its values differ from the defaults so that a loss
    // shows.
    const std::map<std::string, std::string> intact = {
        {"versionforClear", R"({"version":1})"},
        {"GlobalDate", R"({"Power_topLimit":2500})"},
        {"userdate", R"({"Level":")" + model + R"(","pros":{")" + model + R"(":0.25},"version":)" +
                         std::to_string(version) + R"(,"Gametimes":3})"},
        {"currency", R"({"BoomCount":12})"},
        {"guide", R"({"CreatSceneGuide":true})"},
        {"timeforgame", R"({"stepnumber":42})"},
        {gameKey, R"({"SceneMap":{"100":1,"101":1,"102":0,"103":0}})"},
        {sceneryKey, R"({"usingNames":["x"],"Times":2})"},
    };
    enum class Damage { EmptyText, Integer, Blob, Deleted, Garbage };
    const std::pair<Damage, const char*> damages[] = {{Damage::EmptyText, "empty text"},
                                                      {Damage::Integer, "integer"},
                                                      {Damage::Blob, "blob"},
                                                      {Damage::Deleted, "deleted"},
                                                      {Damage::Garbage, "garbage"}};
    const fs::path data = root / "data";
    // Eight records times five kinds of damage give forty starts, each on a newly written store.
    for (const auto& [key, value] : intact)
        for (const auto& [damage, named] : damages) {
            SCOPED_TRACE(key + ": " + named);
            // Lets go of the store on disk before its folder is deleted, so that no open
            // connection or pending write is left on the old file.
            engine::InstallPrefs(run, "");
            fs::remove_all(data);
            engine::InstallPrefs(run, data);
            for (const auto& [k, v] : intact)
                prefs().SetString(k, v);
            switch (damage) {
            case Damage::EmptyText:
                prefs().SetString(key, "");
                break;
            case Damage::Integer:
                prefs().SetInt(key, 7);
                break;
            case Damage::Blob:
                // The store's own setters cannot write this type, so it goes in through a second
                // connection to the same file.
                StoreBlob(data / "prefs.db", key);
                break;
            case Damage::Deleted:
                prefs().DeleteKey(key);
                break;
            case Damage::Garbage:
                prefs().SetString(key, "{\"Level\":");
                break;
            }
            // Confirms that the damage really is in the store as the intended type before the
            // start is tried.
            ASSERT_EQ(prefs().TypeOf(key), damage == Damage::Blob      ? engine::ValueType::Other
                                           : damage == Damage::Integer ? engine::ValueType::Integer
                                           : damage == Damage::Deleted ? engine::ValueType::None
                                                                       : engine::ValueType::Text);
            engine::LogCapture log;
            dm->globalDate.reset(); // read again, as at a start
            dm->InitDateManager();
            LoadAndWait(model);
            dm->LoadCreatModel(scenery);

            // Holds after the start and both loads: reading one damaged record must not rewrite,
            // clear or back up over another.
            for (const auto& [k, v] : intact)
                if (k != key) {
                    EXPECT_EQ(prefs().GetString(k), v) << k << " is left as it was";
                }
            // A deleted record leaves nothing to keep a copy of, so the backup is checked for the
            // other four kinds.
            if (damage != Damage::Deleted) {
                EXPECT_TRUE(log.HasErrors());
                const engine::ValueType kept = prefs().TypeOf("backup." + key + ".1");
                EXPECT_EQ(kept, damage == Damage::Blob      ? engine::ValueType::Other
                                : damage == Damage::Integer ? engine::ValueType::Integer
                                                            : engine::ValueType::Text)
                    << "the damaged value is kept as it was stored";
                if (damage == Damage::Garbage) {
                    EXPECT_EQ(prefs().GetString("backup." + key + ".1"), "{\"Level\":");
                }
            } else if (key == "versionforClear" || key == "userdate") {
                EXPECT_TRUE(log.HasErrors()) << "a lost key the others show up is reported";
            }
            // Shows that the tuning came from the stored GlobalDate: the built-in limit would be
            // 3000.
            if (key != "GlobalDate") {
                EXPECT_EQ(ExcelDataMgr::Instance()->GetgameProps()->Power_topLimit, 2500);
            }
            if (key != sceneryKey) {
                EXPECT_EQ(dm->creatModel.usingNames, std::vector<std::string>{"x"});
            }
            // The progress fraction went with the summary. The model's own record still has two
            // painted cells, so the value made from it must be above 0.
            if (key == "userdate") {
                EXPECT_GT(dm->userDate.pros[model], 0.0f) << "the summary is made again";
            }
            // When the progress record itself is the damaged one, its cells cannot be expected
            // back; the checks below are for the other seven.
            if (key == gameKey) continue;
            // A missing id would be added with state 0 by this access and fail the comparison, so
            // losing the cell and losing its paint both show.
            EXPECT_EQ(dm->gameDate.SceneMap["100"], 1) << "the model's own cells hold";
            EXPECT_EQ(dm->gameDate.SceneMap["101"], 1);
            // Saves and reads the text again, because a version repair run by mistake could leave
            // an emptied map to be written over the good one.
            dm->SaveGameDate();
            auto saved = JsonUtil::JsonHelper::ToObject<GameDate>(prefs().GetString(gameKey));
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->SceneMap["100"], 1) << "and are saved as they were";
            EXPECT_EQ(saved->SceneMap["101"], 1);
        }
}

} // namespace
