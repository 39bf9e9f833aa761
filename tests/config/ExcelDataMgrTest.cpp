/*
 * Checks how the config manager turns a combined table file into lookup maps, tuning values and
 * localized texts. Most tests fill a table::Table in memory, and Load writes it in the file format
 * and hands the bytes to the ExcelDataMgr singleton. The assertions then read the manager's maps,
 * its Config() and the static texts in LocalizationMgr. Tests of the resource path call InitData
 * instead, which needs InstallResources on the current run first. The manager and the texts live
 * as long as the engine run, so no reference to them may be used after the run is reset.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "config/ExcelDataMgr.h"
#include "config/LocalizationMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "tests/config/TableFixtures.h"
#include "tests/engine/platform/TempDir.h"

namespace config_testing {
namespace {

using engine::LogLevel;

// Gives ListIndex, Index and Version different values for any listIndex above zero, so a map
// filled from the wrong column is noticed. Model("B", 2, ...) has ListIndex 2, Index 20 and
// Version 102.
table::mapinfoDefine Model(std::string name, int listIndex, std::string scenery) {
    table::mapinfoDefine row;
    row.ModleNamne = std::move(name);
    row.ListIndex = listIndex;
    row.Index = listIndex * 10;
    row.Version = listIndex + 100;
    row.SceneName = std::move(scenery);
    return row;
}

// Fills two language columns only; the others stay empty, which the language test below relies on
// for French.
table::languageDefine Text(std::string key, std::string english, std::string indonesian) {
    table::languageDefine row;
    row.ID = std::move(key);
    row.c_english = std::move(english);
    row.c_indonesia = std::move(indonesian);
    return row;
}

// Each test runs in its own engine run, so the singleton and the texts start empty.
class ExcelDataMgrTest : public ::testing::Test {
protected:
    void SetUp() override { run = std::make_unique<engine::Engine>(); }
    // Ends the run while log still captures; left to the destructors, log would go first because
    // it is declared after run. A test that has already reset the run is fine, as a second reset
    // does nothing.
    void TearDown() override { run.reset(); }

    // Sends the rows through the real file format, so writer and reader are both exercised. The
    // check is an EXPECT because gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    ExcelDataMgr& Load(const table::Table& tables) {
        const std::vector<uint8_t> file = tablegen::WriteTableFile(tables);
        ExcelDataMgr& mgr = *ExcelDataMgr::Instance();
        EXPECT_EQ(mgr.InitDataFromBytes(file), table::HeaderResult::Valid);
        return mgr;
    }

    std::unique_ptr<engine::Engine> run;
    engine::LogCapture log;
};

TEST_F(ExcelDataMgrTest, LookupsByModelAndSceneryName) {
    table::Table t;
    // C stands between the two Dream Town models, so grouping by scenery has to gather rows that
    // are not neighbours and keep them in row order.
    t.mapinfo = {Model("A", 1, "Dream Town"), Model("C", 3, ""), Model("B", 2, "Dream Town")};
    table::sceneinfoDefine town;
    town.Index = 4;
    town.SceneName = "Dream Town";
    t.sceneinfo = {town};
    t.gameProps.emplace_back();
    ExcelDataMgr& mgr = Load(t);

    // ModelToSceneName is keyed by scenery and lists its models, while SceneNametoModel is keyed
    // by model and holds its scenery. A model without scenery is filed under the empty name.
    EXPECT_EQ(mgr.ModelToSceneName["Dream Town"], (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(mgr.ModelToSceneName[""], (std::vector<std::string>{"C"}));
    EXPECT_EQ(mgr.SceneNametoModel.at("C"), "");
    EXPECT_EQ(mgr.SceneNametoModel.at("B"), "Dream Town");
    EXPECT_EQ(mgr.nametoindex.at("B"), 2);
    // nametoindex holds ListIndex and index holds Index, so B gives 2 in one and 20 in the other;
    // C's version is 3 + 100.
    EXPECT_EQ(mgr.index.at("B"), 20);
    EXPECT_EQ(mgr.verformdole.at("C"), 103);
    EXPECT_EQ(mgr.SceneIndex.at("Dream Town"), 4);
    EXPECT_FALSE(mgr.nametoindex.contains("D"));
    EXPECT_EQ(mgr.Config().mapinfo.size(), 3u);
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(ExcelDataMgrTest, SceneryWithoutNameIsLoggedAndStillIndexed) {
    table::Table t;
    table::sceneinfoDefine unnamed;
    unnamed.Index = 2;
    t.sceneinfo = {unnamed};
    t.gameProps.emplace_back();
    ExcelDataMgr& mgr = Load(t);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "有空ID"));
    EXPECT_EQ(mgr.SceneIndex.at(""), 2);
}

TEST_F(ExcelDataMgrTest, DuplicateModelOrSceneryNameKeepsTheFirstRow) {
    table::Table t;
    t.mapinfo = {Model("A", 1, "Dream Town"), Model("A", 2, "Dream Island")};
    table::sceneinfoDefine first, second;
    first.SceneName = second.SceneName = "Dream Town";
    first.Index = 0;
    second.Index = 1;
    t.sceneinfo = {first, second};
    t.gameProps.emplace_back();
    ExcelDataMgr& mgr = Load(t);
    // The second A is dropped as a whole: its number, its scenery and its place in the scenery's
    // model list.
    EXPECT_EQ(mgr.nametoindex.at("A"), 1);
    EXPECT_EQ(mgr.SceneNametoModel.at("A"), "Dream Town");
    EXPECT_EQ(mgr.ModelToSceneName["Dream Town"], (std::vector<std::string>{"A"}));
    // Uses contains because [] on a standard map would create the entry being looked for.
    EXPECT_FALSE(mgr.ModelToSceneName.contains("Dream Island"));
    EXPECT_EQ(mgr.SceneIndex.at("Dream Town"), 0);
    // One error for the repeated model and one for the repeated scenery.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

TEST_F(ExcelDataMgrTest, BadChecksumLeavesEmptyTablesAndNoTexts) {
    table::Table t;
    t.mapinfo = {Model("A", 1, "")};
    t.language = {Text("Gallery", "Gallery", "Galeri")};
    t.gameProps.emplace_back();
    std::vector<uint8_t> file = tablegen::WriteTableFile(t);
    // Flipping one bit of the last byte keeps the length and the header as they were, so only the
    // checksum can disagree.
    file.back() ^= 0x40;
    ExcelDataMgr& mgr = *ExcelDataMgr::Instance();
    EXPECT_EQ(mgr.InitDataFromBytes(file), table::HeaderResult::ChecksumMismatch);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "combine file crack!"));
    // A rejected file leaves no partly read rows behind.
    EXPECT_EQ(mgr.Config(), table::Table{});
    EXPECT_EQ(mgr.GetgameProps(), nullptr);
    EXPECT_TRUE(mgr.nametoindex.empty());
    EXPECT_TRUE(LocalizationMgr::m_AllLanguage.empty());
}

TEST_F(ExcelDataMgrTest, AddedModelsFollowTheShippedOnesOnEveryLoad) {
    table::Table t;
    t.mapinfo = {Model("A", 1, ""), Model("B", 2, "")};
    t.sortinfo = {{"All", "A,B"}, {"Animals", "B"}};
    t.DateSequence = {{1, "1,2", ""}, {2, "2,1", ""}};
    t.gameProps.emplace_back();
    // Must be set before loading, since the load is what merges these models in. Their ListIndex
    // of 0 is a placeholder that the merge replaces.
    ExcelDataMgr::Instance()->SetAddedModels({Model("Mine", 0, ""), Model("Also mine", 0, "")}, "My models");
    // The second pass reloads the same file. The size must be 4 again and not 6, so added models
    // may not pile up from load to load.
    for (int load = 0; load < 2; ++load) {
        ExcelDataMgr& mgr = Load(t);
        const auto& c = mgr.Config();
        ASSERT_EQ(c.mapinfo.size(), 4u) << load;
        // Numbered after the largest shipped Index or ListIndex (B's Index is 20).
        EXPECT_EQ(c.mapinfo[2].ModleNamne, "Mine");
        // Each added model gets one number for both Index and ListIndex: the largest shipped value
        // is 20, so Mine takes 21 and Also mine 22.
        EXPECT_EQ(c.mapinfo[2].ListIndex, 21);
        EXPECT_EQ(c.mapinfo[3].Index, 22);
        EXPECT_EQ(mgr.nametoindex.at("Also mine"), 22);
        // The first category gains the added names at its end, and a new last category under the
        // given title holds them alone.
        EXPECT_EQ(c.sortinfo.front().ModelName, "A,B,Mine,Also mine");
        EXPECT_EQ(c.sortinfo.back().type, "My models");
        EXPECT_EQ(c.sortinfo.back().ModelName, "Mine,Also mine");
        // Date sequences list numbers rather than names, so the same two models appear here as 21
        // and 22.
        EXPECT_EQ(c.DateSequence[1].ModelSequence, "2,1,21,22");
    }
}

TEST_F(ExcelDataMgrTest, TuningRowIsWritable) {
    table::Table t;
    table::gamePropsDefine props;
    props.Power_topLimit = 3000;
    t.gameProps = {props, props};
    ExcelDataMgr& mgr = Load(t);
    ASSERT_NE(mgr.GetgameProps(), nullptr);
    // GetgameProps points into the manager's own first row, so the write shows in Config() while
    // the identical second row keeps 3000.
    mgr.GetgameProps()->Power_topLimit += 10;
    EXPECT_EQ(mgr.Config().gameProps[0].Power_topLimit, 3010);
    EXPECT_EQ(mgr.Config().gameProps[1].Power_topLimit, 3000);
}

TEST_F(ExcelDataMgrTest, ProcessLanguageGivesEveryLanguageEveryKeyAndKeepsTheFirstDuplicate) {
    table::Table t;
    t.language = {Text("Gallery", "Gallery", "Galeri"), Text("Scenes", "Scenes", "Pemandangan"),
                  Text("Gallery", "Pictures", "Gambar")};
    t.gameProps.emplace_back();
    Load(t);
    // All twelve languages get an entry although Text filled only two columns.
    ASSERT_EQ(LocalizationMgr::m_AllLanguage.size(), 12u);
    for (const auto& [language, texts] : LocalizationMgr::m_AllLanguage)
        EXPECT_EQ(texts.size(), 2u) << language;
    EXPECT_EQ(LocalizationMgr::m_AllLanguage["c_english"]["Gallery"], "Gallery");
    EXPECT_EQ(LocalizationMgr::m_AllLanguage["c_indonesia"]["Gallery"], "Galeri");
    EXPECT_EQ(LocalizationMgr::m_AllLanguage["c_french"]["Scenes"], ""); // the row leaves French empty
    const auto warnings = log.Texts(LogLevel::Warning);
    // The repeated Gallery row is refused once per language, empty cells included: one duplicate
    // times twelve languages.
    EXPECT_EQ(std::count_if(
                  warnings.begin(), warnings.end(),
                  [](const std::string& w) { return w.starts_with("重复添加了语言key值-->key:Gallery,"); }),
              12);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "重复添加了语言key值-->key:Gallery,value:Gambar"));
}

TEST_F(ExcelDataMgrTest, InitDataReadsTheConfigResource) {
    engine::testing::TempDir dir;
    engine::InstallResources(*run, dir.path());
    table::Table t;
    t.mapinfo = {Model("螺旋桨飞机", 1, "")};
    t.gameProps.emplace_back();
    const std::vector<uint8_t> file = tablegen::WriteTableFile(t);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before InitData reads it.
    std::ofstream(dir / "Config.bytes", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    ExcelDataMgr::Instance()->InitData("mapinfo");
    EXPECT_EQ(ExcelDataMgr::Instance()->nametoindex.at("螺旋桨飞机"), 1);
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(ExcelDataMgrTest, MissingConfigResourceIsACrackedFile) {
    engine::testing::TempDir dir;
    engine::InstallResources(*run, dir.path());
    // The folder is empty, so a missing file ends like a damaged one: an error in the log and
    // empty tables.
    ExcelDataMgr::Instance()->InitData("mapinfo");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "combine file crack!"));
    EXPECT_EQ(ExcelDataMgr::Instance()->Config(), table::Table{});
}

TEST_F(ExcelDataMgrTest, TheRunsTeardownForgetsTablesAndTexts) {
    table::Table t;
    t.language = {Text("Gallery", "Gallery", "Galeri")};
    t.gameProps.emplace_back();
    Load(t);
    ASSERT_FALSE(LocalizationMgr::m_AllLanguage.empty());
    run.reset();
    // Instance() could make a new manager here and hide that the old one is gone.
    EXPECT_EQ(ExcelDataMgr::InstanceNotAutoCreate(), nullptr);
    EXPECT_TRUE(LocalizationMgr::m_AllLanguage.empty());
}

// The build's own Config, read as the game reads it.
TEST_F(ExcelDataMgrTest, ShippedConfigLoadsWithEveryModelAndScenery) {
    engine::InstallResources(*run, TESSERA_RESOURCES_DIR);
    ExcelDataMgr& mgr = *ExcelDataMgr::Instance();
    mgr.InitData("mapinfo");
    // gtest evaluates the streamed text only on failure, so front() is not reached while the error
    // list is empty.
    ASSERT_FALSE(log.HasErrors()) << log.Texts(LogLevel::Error).front();
    EXPECT_TRUE(mgr.nametoindex.contains("螺旋桨飞机"));
    for (const char* scenery : {"Dream Town", "Dream Island", "Dream Home"}) {
        EXPECT_TRUE(mgr.SceneIndex.contains(scenery)) << scenery;
        EXPECT_FALSE(mgr.ModelToSceneName[scenery].empty()) << scenery;
    }
    ASSERT_NE(mgr.GetgameProps(), nullptr);
    // These figures come from the shipped table, so changing them there means changing them here.
    EXPECT_EQ(mgr.GetgameProps()->Power_topLimit, 3000);
    EXPECT_EQ(mgr.GetgameProps()->AddPower_CD, 360);
}

} // namespace
} // namespace config_testing
