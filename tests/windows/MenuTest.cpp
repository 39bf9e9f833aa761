// The main menu: the rules behind its lists (the day's Gallery order, the category pages, the
// percentage text, the "My Works" order, the day count) and the window itself on the shipped
// content and on small tables made here — its tabs, cards, taps, pagers and the scripts' view.
#include <ctime>

#include <nlohmann/json.hpp>

#include "WindowsFixture.h"
#include "app/ScriptPlay.h"
#include "camera/CameraMove.h"
#include "config/ExcelDataMgr.h"
#include "config/Table.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameWindows.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "windows/CenterOnTurnPage.h"
#include "windows/CustomScrollRect.h"
#include "windows/MenuOrder.h"
#include "windows/Panle_Menu.h"
#include "windows/TopBannerLayout.h"

namespace windowstest {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Looks at one level only, so the same text logged at another level does not count. The part may
// stand anywhere in the line.
bool Logged(const LogCapture& log, LogLevel level, std::string_view part) {
    for (const std::string& line : log.Texts(level))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Noon of a local calendar day.
engine::WallTime LocalNoon(int year, int month, int day) {
    // The C calendar counts years from 1900 and months from 0, so 2026-12-25 is stored as 126, 11,
    // 25. A tm_isdst of -1 lets mktime work out summer time, and noon keeps an hour's shift from
    // moving the result to another day.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// Sets just the fields the ordering tests need and leaves the others at their defaults. The list
// number need not be unique: two models may share one.
table::mapinfoDefine Model(const std::string& name, int32_t listIndex, const std::string& blocks = "10") {
    table::mapinfoDefine m;
    m.ModleNamne = name;
    m.ListIndex = listIndex;
    m.BoxTotal = blocks;
    return m;
}

TEST(MenuOrderTest, PercentTextCutsToOneDecimalAndShowsATrace) {
    struct Case {
        float progress;
        const char* text;
    } cases[] = {{0.12345f, "12.3"},
                 {0.5f, "50.0"},
                 {0.999f, "99.9"},
                 {0, "0.0"},
                 // below a tenth of a percent is cut to nothing: not started
                 {0.00005f, "0.0"},
                 // bad saved progress under 0 still shows a trace rather than a minus sign
                 {-0.002f, "0.1"},
                 {-0.00001f, "0.0"}};
    // The sign has to be judged after the cut. -0.00001 is -0.001 percent, which cuts to zero and
    // reads 0.0, while -0.002 is -0.2 percent, still below zero after the cut, and reads 0.1.
    for (const Case& c : cases)
        EXPECT_EQ(MenuOrder::PercentText(c.progress), c.text) << c.progress;
}

TEST(MenuOrderTest, DaysAreCountedInCalendarDaysAndNeverBelowZero) {
    const engine::WallTime now = LocalNoon(2026, 12, 25);
    EXPECT_EQ(MenuOrder::DateText(now), "2026-12-25");
    struct Case {
        const char* first;
        // No value means the text is not a date, which the menu must tell apart from 0, the answer
        // for today and for a first day in the future.
        std::optional<int> days;
    } cases[] = {{"2026-12-25", 0},
                 {"2026-12-24", 1},
                 {"2025-12-25", 365},
                 {"2026-02-28", 300},
                 {"2027-01-01", 0}, // a clock set back before the first day
                 {" 2026-12-20 ", 5},
                 {"25/12/2026", std::nullopt},
                 {"2026-13-01", std::nullopt},
                 {"", std::nullopt},
                 {"2026-12-2x", std::nullopt}};
    // The dates are subtracted as calendar days, not as hours divided by 24, so a summer-time
    // change between 2026-02-28 and 2026-12-25 cannot turn 300 into 299.
    for (const Case& c : cases)
        EXPECT_EQ(MenuOrder::DaysSince(c.first, now), c.days) << c.first;
}

TEST(MenuOrderTest, ASequenceKeepsEachNumberOnceAndLogsTheRest) {
    struct Case {
        const char* cell;
        std::vector<int32_t> numbers;
        // Repeats counts each extra appearance: 1,2,1,3,2 has two. Bad counts the parts that are
        // not numbers; an empty part, such as the one after a closing comma, is passed over
        // without a line.
        size_t repeats;
        size_t bad;
    } cases[] = {{"3,1,2", {3, 1, 2}, 0, 0},
                 {"1,2,1,3,2", {1, 2, 3}, 2, 0},
                 {"1,x,2,", {1, 2}, 0, 1},
                 {"", {}, 0, 0},
                 {" 4 , 5", {4, 5}, 0, 0}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(MenuOrder::ParseSequence(c.cell), c.numbers) << c.cell;
        size_t repeats = 0;
        for (const std::string& line : log.Texts(LogLevel::Error))
            repeats += line == "有重复的排序ID";
        EXPECT_EQ(repeats, c.repeats) << c.cell;
        // The total is checked as well, so an unexpected error line fails the case even when the
        // number of repeat lines is right.
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), c.repeats + c.bad) << c.cell;
    }
}

// The day picks a row by its remainder over the row count, so with three rows day 7 takes row 1.
// The numbers in a row are list numbers, not table positions: number 2 matches both b and d, and 9
// matches nothing.
TEST(MenuOrderTest, TheGalleryTakesTheDaysRowAndItsModelsByListNumber) {
    table::Table t;
    t.mapinfo = {Model("a", 1), Model("b", 2), Model("c", 3), Model("d", 2)};
    for (const char* row : {"3,1", "2,2,9", "1,2,3"}) {
        table::DateSequenceDefine d;
        d.ModelSequence = row;
        t.DateSequence.push_back(d);
    }
    auto names = [&](int day) {
        std::vector<std::string> out;
        for (const table::mapinfoDefine* m : MenuOrder::GalleryOrder(t, day))
            out.push_back(m->ModleNamne);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(0), (V{"c", "a"}));
    // one list number, two models in table order; the repeat and the unknown number add nothing
    EXPECT_EQ(names(1), (V{"b", "d"}));
    EXPECT_EQ(names(2), (V{"a", "b", "d", "c"}));
    EXPECT_EQ(names(3), names(0)) << "after the last row the first comes back";
    EXPECT_EQ(names(7), names(1));
    // With no rows there is nothing to take a remainder by, so the empty table needs its own way
    // out.
    t.DateSequence.clear();
    EXPECT_TRUE(names(0).empty());
    // Now the row is there but no model matches its numbers, which must give an empty list as
    // well.
    t.DateSequence.resize(1);
    t.DateSequence[0].ModelSequence = "1,2";
    t.mapinfo.clear();
    EXPECT_TRUE(names(0).empty());
}

// The result holds positions in the input, not percentages. The two cards at 50 keep their input
// order (1 before 6), then come 12.3 and 0.1, and the finished cards 2 and 4 close the list. Cards
// at 0 are left out.
TEST(MenuOrderTest, MyWorksListsStartedCardsByPercentageThenTheFinished) {
    const std::vector<float> percents = {0, 50, 100, 12.3f, 100, 0.1f, 50, 0};
    EXPECT_EQ(MenuOrder::WorksOrder(percents), (std::vector<size_t>{1, 6, 3, 5, 2, 4}));
    EXPECT_TRUE(MenuOrder::WorksOrder({0, 0}).empty());
}

// Each row of the all-models type is skipped, the later one as well as the first. Empty names
// between commas are dropped, but a category without models still gets its page, so pages stay in
// step with their chips.
TEST(MenuOrderTest, CategoryPagesSkipTheAllModelsType) {
    table::Table t;
    for (auto [type, models] : {std::pair{"All", "x,y,z"}, {"Animals", "x,,y"}, {"All", "z"}, {"Food", ""}}) {
        table::sortinfoDefine s;
        s.type = type;
        s.ModelName = models;
        t.sortinfo.push_back(s);
    }
    const std::vector<MenuOrder::Category> pages = MenuOrder::CategoryPages(t);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].type, "Animals");
    EXPECT_EQ(pages[0].models, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(pages[1].type, "Food");
    EXPECT_TRUE(pages[1].models.empty());
    EXPECT_TRUE(MenuOrder::CategoryPages(table::Table{}).empty());
}

// ---------------------------------------------------------------- the window

class MenuTest : public WindowsTest {
protected:
    // The menu is given a pointer to this member, not a copy, so a test may still change rows
    // after SmallTables as long as it does so before calling Menu.
    table::Table tables; // handed to the menu when a test fills it
    void TearDown() override {
        // The override is static and points into this fixture. It has to be cleared before the
        // fixture goes, or the next test's menu would read a destroyed table.
        Panle_Menu::tablesOverride = nullptr;
        WindowsTest::TearDown();
    }
    const table::Table& Shipped() { return ExcelDataMgr::Instance()->Config(); }
    // The start-up has shown the menu from the shipped tables; each test builds its own.
    Panle_Menu* Menu(const std::string& context = {}) {
        // A menu that is already up was built from the tables and progress of that moment, so it
        // is destroyed instead of reused. Tests must therefore set tables, progress and first day
        // before this call. A frame runs between the removal and the new window.
        if (Panle_Menu* shown = Find<Panle_Menu>()) {
            Manager().DestroyWindow(shown);
            Frames(1);
        }
        // With an empty context the menu opens on the Gallery, and with "1" on the Scenes tab.
        return Show<Panle_Menu>(context);
    }
    static std::string Label(Itme_menu* card) { return card->text ? card->text->text() : ""; }
    // Reads the node's own switch, not its parents', so a node that is on inside a hidden page
    // counts as on. A null node counts as off, so an EXPECT_FALSE on this also passes when the
    // node is missing.
    static bool On(engine::Node* n) { return n && n->activeSelf(); }
    // The tables with a few models of the shipped content (so they have thumbnails and level data).
    void SmallTables(std::vector<std::string> sortRows) {
        // Starts from a full copy so that the sceneries and other tables stay as shipped. The four
        // rows kept are expected to carry list numbers 1 to 4, so the day's row 4,3,2,1 shows them
        // in reverse table order: Name(3) first, Name(0) last.
        tables = Shipped();
        tables.mapinfo.resize(4);
        tables.DateSequence.resize(1);
        tables.DateSequence[0].ModelSequence = "4,3,2,1";
        tables.sortinfo.clear();
        for (const std::string& cell : sortRows) {
            table::sortinfoDefine s;
            // Types are numbered by position, type0, type1 and so on, which keeps them distinct.
            // The first row plays the all-models type and gets no page of its own, so three rows
            // make two category pages.
            s.type = "type" + std::to_string(tables.sortinfo.size());
            s.ModelName = cell;
            tables.sortinfo.push_back(s);
        }
        Panle_Menu::tablesOverride = &tables;
    }
    // Reads the test's own table, so SmallTables must have run. It returns a reference to the row,
    // and renaming the model changes what it gives.
    const std::string& Name(int i) { return tables.mapinfo[size_t(i)].ModleNamne; }
};

TEST_F(MenuTest, TheShippedMenuHasEveryModelEveryCategoryAndEveryScenery) {
    Start();
    Panle_Menu* menu = Menu();
    const table::Table& t = Shipped();
    ASSERT_FALSE(t.mapinfo.empty());
    EXPECT_EQ(menu->itme_Menus.size(), t.mapinfo.size());
    EXPECT_EQ(menu->Day(), 0);
    // The first run starts the rotation today and takes the first row: the models in list order.
    ASSERT_TRUE(DateManager::Instance()->timeforGame.gameStartTime.has_value());
    // Building the menu is what stores the first day, so this holds after Menu has run, and the
    // date is taken from the run's clock.
    EXPECT_EQ(*DateManager::Instance()->timeforGame.gameStartTime, MenuOrder::DateText(run().clock().Now()));
    std::vector<std::string> expected;
    for (const table::mapinfoDefine* m : MenuOrder::GalleryOrder(t, 0))
        expected.push_back(m->ModleNamne);
    EXPECT_EQ(menu->Cards(), expected);
    EXPECT_EQ(menu->Tab(), "Gallery");
    EXPECT_EQ(game->UIStage, "Gallery");

    const auto categories = MenuOrder::CategoryPages(t);
    ASSERT_EQ(menu->viewlist.size(), categories.size());
    size_t pageCards = 0;
    for (size_t i = 0; i < categories.size(); ++i) {
        engine::Node* content = menu->viewlist[i]->Find("Viewport/Content");
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(content->ChildCount(), categories[i].models.size()) << categories[i].type;
        for (size_t k = 0; k < content->ChildCount(); ++k)
            EXPECT_EQ(content->GetChild(k)->name(), categories[i].models[k]);
        // The cards are added up over all pages because a model named by two categories has a card
        // on each, so allmap can be larger than the number of models.
        pageCards += content->ChildCount();
    }
    EXPECT_EQ(menu->allmap.size(), pageCards);
    // The extra page is the Gallery, which sits at index 0; category i is therefore page i + 1.
    EXPECT_EQ(menu->Pages()->PageCount(), int(categories.size() + 1));
    // The strip has one chip per sort row, the all-models one first and chosen.
    Frames(3);
    auto* strip = menu->node()->Find("Menubanner")->GetComponent<TopBannerLayout>();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->Labels().size(), t.sortinfo.size());
    EXPECT_EQ(strip->Chosen(), 0);
    // Scenes: one card per scenery and the coming-soon card, each a page.
    EXPECT_EQ(menu->all_ItemScenes.size(), t.sceneinfo.size());
    EXPECT_EQ(menu->Carousel()->PageCount(), int(t.sceneinfo.size() + 1));
}

TEST_F(MenuTest, TheGalleryTurnsToTheNextRowEachDayAndMendsAFirstDayThatIsNoDate) {
    Start();
    // This is a reference into the saved data, so writing to it sets what the next menu reads, and
    // it shows afterwards what that menu stored.
    std::optional<std::string>& first = DateManager::Instance()->timeforGame.gameStartTime;
    first = MenuOrder::DateText(run().clock().Now() - std::chrono::hours(24 * 3));
    EXPECT_EQ(Menu()->Day(), 3);
    // The old menu is removed here, before the capture starts, so the captured lines come from
    // building the menu on the broken date.
    Manager().DestroyWindow(Find<Panle_Menu>());
    Frames(1);
    first = "yesterday";
    LogCapture log;
    EXPECT_EQ(Menu()->Day(), 0);
    EXPECT_TRUE(Logged(log, LogLevel::Error, "\"yesterday\" is not a date"));
    // The bad text is replaced by today, which restarts the rotation at its first row; otherwise
    // each later start would hit the same error.
    EXPECT_EQ(*first, MenuOrder::DateText(run().clock().Now()));
}

TEST_F(MenuTest, CardsShowTheirProgressAndMyWorksOrdersThem) {
    Start();
    SmallTables({"*"});
    auto& pros = DateManager::Instance()->userDate.pros;
    pros[Name(0)] = 0.12345f; // 12.3 %
    pros[Name(1)] = 1;        // finished
    pros[Name(2)] = 0.00004f; // shows 0.0 %: not started
    pros[Name(3)] = 0.6f;
    Panle_Menu* menu = Menu();
    Itme_menu* a = menu->namekey.at(Name(0));
    Itme_menu* done = menu->namekey.at(Name(1));
    Itme_menu* trace = menu->namekey.at(Name(2));
    EXPECT_EQ(Label(a), "12.3%");
    // The percentage is kept after the cut, 12.3, while the two fill amounts below use the uncut
    // fraction 0.12345.
    EXPECT_FLOAT_EQ(a->procount, 12.3f);
    EXPECT_FLOAT_EQ(a->gray->fillAmount(), 0.12345f);
    EXPECT_FLOAT_EQ(a->pros->fillAmount(), 0.12345f);
    // 0.00004 is 0.004 percent and is cut to zero. The card then shows a plain 0%, not the 0.0
    // that PercentText gives.
    EXPECT_EQ(Label(trace), "0%") << "opened and left unpainted reads as not started";
    EXPECT_FLOAT_EQ(done->procount, 100);
    EXPECT_FALSE(On(done->pros_parent));
    EXPECT_FLOAT_EQ(done->gray->fillAmount(), 1);
    EXPECT_TRUE(On(done->ok)) << "a finished card wears its badge in the Gallery";
    EXPECT_FALSE(On(a->ok));

    Press(menu, "Bottom/My Works");
    EXPECT_EQ(menu->Tab(), "My Works");
    EXPECT_EQ(game->UIStage, "MyWorks");
    // The order follows the percentages: 60, then 12.3, then the finished card. The card at 0.004
    // percent counts as zero after the cut, so it is hidden although it has saved progress.
    EXPECT_EQ(menu->Cards(), (std::vector<std::string>{Name(3), Name(0), Name(1)}));
    EXPECT_FALSE(On(trace->obj));
    // Each card shows its own state.
    EXPECT_TRUE(On(done->ok));
    EXPECT_FALSE(On(done->pros_parent));
    EXPECT_FALSE(On(done->bg));
    EXPECT_TRUE(On(a->pros_parent));
    EXPECT_TRUE(On(a->bg));
    EXPECT_FALSE(On(menu->node()->Find("Menubanner")));
    EXPECT_FALSE(Active(menu, "Empty"));

    Press(menu, "Bottom/Scenes");
    EXPECT_EQ(game->UIStage, "Scenes");
    EXPECT_FALSE(Active(menu, "set"));
    // Every tab is checked, not just the chosen one, because a switch must also turn off the
    // highlight and colour of the tab it leaves.
    for (const char* tab : {"Gallery", "My Works", "Scenes"}) {
        const std::string path = std::string("Bottom/") + tab;
        const bool chosen = std::string_view(tab) == "Scenes";
        EXPECT_EQ(menu->node()->Find(path + "/Image")->activeSelf(), chosen) << tab;
        EXPECT_EQ(menu->node()->Find(path + "/Text")->GetComponent<engine::ui::Text>()->color,
                  chosen ? menu->color : menu->color2)
            << tab;
    }

    Press(menu, "Bottom/Gallery");
    // My Works has moved and hidden cards of the same list, so coming back must restore both the
    // day's order and the hidden card.
    EXPECT_EQ(menu->Cards(), (std::vector<std::string>{Name(3), Name(2), Name(1), Name(0)}))
        << "the Gallery puts its order back";
    EXPECT_TRUE(On(trace->obj));
    EXPECT_TRUE(On(done->ok));
    EXPECT_FALSE(On(a->ok));
}

TEST_F(MenuTest, OneWorkSitsInTheGridsFirstCellAsInTheGallery) {
    Start();
    SmallTables({"*"});
    DateManager::Instance()->userDate.pros[Name(2)] = 0.3f;
    Panle_Menu* menu = Menu();
    Frames(2);
    // The day's row starts with list number 4, so Name(3) holds the first cell. Two frames have
    // passed by then, which gives the grid time to place its cards; a position read sooner could
    // be stale.
    const engine::Vec2 firstCell = menu->namekey.at(Name(3))->rect->anchoredPosition();
    Press(menu, "Bottom/My Works");
    ASSERT_EQ(menu->Cards(), std::vector<std::string>{Name(2)});
    Frames(2);
    EXPECT_EQ(menu->namekey.at(Name(2))->rect->anchoredPosition(), firstCell);
}

TEST_F(MenuTest, MyWorksWithNothingStartedSaysHowToBegin) {
    Start();
    // Uses the shipped tables with no saved progress, so every card is at zero and none qualifies
    // for My Works.
    Panle_Menu* menu = Menu();
    Press(menu, "Bottom/My Works");
    EXPECT_TRUE(menu->Cards().empty());
    EXPECT_TRUE(Active(menu, "Empty"));
    Press(menu, "Bottom/Gallery");
    EXPECT_FALSE(Active(menu, "Empty"));
    // Its button leads to the Gallery.
    Press(menu, "Bottom/My Works");
    Press(menu, "Empty/btn_ToGallery");
    EXPECT_EQ(menu->Tab(), "Gallery");
    EXPECT_FALSE(Active(menu, "Empty"));
    EXPECT_FALSE(menu->Cards().empty());
}

TEST_F(MenuTest, ACategoryNamingAnUnknownModelLeavesItOut) {
    Start();
    LogCapture log;
    SmallTables({"*", "", ""});
    // The table is edited after SmallTables and before Menu, which works because the override
    // points at it. The unknown name stands between two known ones to show that the cards after it
    // are still made, in the row's order.
    tables.sortinfo[1].ModelName = Name(1) + ",no such model," + Name(0);
    tables.sortinfo[2].ModelName = "ghost";
    Panle_Menu* menu = Menu();
    ASSERT_EQ(menu->viewlist.size(), 2u);
    engine::Node* page = menu->viewlist[0]->Find("Viewport/Content");
    ASSERT_EQ(page->ChildCount(), 2u);
    EXPECT_EQ(page->GetChild(0)->name(), Name(1));
    EXPECT_EQ(page->GetChild(1)->name(), Name(0));
    EXPECT_EQ(menu->viewlist[1]->Find("Viewport/Content")->ChildCount(), 0u);
    size_t empties = 0;
    for (const std::string& line : log.Texts(LogLevel::Error))
        empties += line == "空的mapitem";
    // There is one line for each unknown name, one in either row. The first row's "*" adds none,
    // since that row gets no page and its cell is not looked up as a model.
    EXPECT_EQ(empties, 2u);
}

TEST_F(MenuTest, ADaysRowWithRepeatedAndUnknownNumbersMakesEachKnownCardOnce) {
    Start();
    SmallTables({"*"});
    tables.DateSequence[0].ModelSequence = "2,2,77,1,x";
    LogCapture log;
    Panle_Menu* menu = Menu();
    // List number 2 gives Name(1) and 1 gives Name(0). The second 2 is logged as a repeat, 77
    // matches no model and x is no number, so none of the three adds a card.
    EXPECT_EQ(menu->Cards(), (std::vector<std::string>{Name(1), Name(0)}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "有重复的排序ID"));
}

TEST_F(MenuTest, AnEmptyModelTableMakesAnEmptyMenuThatStillWorks) {
    Start();
    tables = Shipped();
    // Just the models are removed. The category rows still name them, so every lookup fails and
    // allmap stays empty, while the Scenes tab keeps its cards.
    tables.mapinfo.clear();
    Panle_Menu::tablesOverride = &tables;
    Panle_Menu* menu = Menu();
    EXPECT_TRUE(menu->Cards().empty());
    EXPECT_TRUE(menu->allmap.empty());
    Press(menu, "Bottom/My Works");
    EXPECT_TRUE(Active(menu, "Empty"));
    Press(menu, "Bottom/Scenes");
    // The coming-soon card is a page of the carousel but is not listed among the cards, so the
    // count is that of the sceneries, without the extra one.
    EXPECT_EQ(menu->Cards().size(), tables.sceneinfo.size());
}

TEST_F(MenuTest, ACardOpensItsModelOnlyWhenTheGameIsIdle) {
    Start();
    SmallTables({"*"});
    Panle_Menu* menu = Menu();
    // The flag reads the opposite way to its name: true means a card may be opened, and false
    // makes the tap do nothing.
    game->Loading = false; // a model is being opened
    Press(menu, "parentScrollview/Viewport/Content/Scroll View/Viewport/Content/" + Name(0));
    EXPECT_TRUE(menu->IsShown());
    EXPECT_FALSE(game->IsLoadingModel());
    game->Loading = true;
    Press(menu, "parentScrollview/Viewport/Content/Scroll View/Viewport/Content/" + Name(0));
    // The menu hides as soon as the tap is taken, before the model is ready. The rest of the load
    // needs frames, so the name and the scene are checked after RunUntil.
    EXPECT_FALSE(menu->IsShown());
    EXPECT_TRUE(game->IsLoadingModel());
    host->RunUntil([this] { return !game->IsLoadingModel(); }, 2000);
    EXPECT_EQ(game->LoadError(), "");
    EXPECT_EQ(game->CurrentName, Name(0));
    EXPECT_EQ(game->curentGameScene, GameScene::ColouringScene);
}

TEST_F(MenuTest, AModelThatCannotBeOpenedLeavesThePlayerOnTheMenu) {
    Start();
    SmallTables({"*"});
    // The row keeps its list number, so the card is still made and can be tapped under the new
    // name; the failure comes later, when the model itself is looked for.
    tables.mapinfo[0].ModleNamne = "no such model";
    Panle_Menu* menu = Menu();
    Press(menu, "parentScrollview/Viewport/Content/Scroll View/Viewport/Content/no such model");
    host->RunUntil([this] { return !game->IsLoadingModel(); }, 2000);
    Frames(2);
    EXPECT_NE(game->LoadError(), "");
    // A successful tap hides the menu, so after a failed load it has to be on screen again, with
    // the flag back at true, or the player would be stuck.
    EXPECT_TRUE(menu->IsShown());
    EXPECT_TRUE(game->Loading) << "another card can be tapped";
}

TEST_F(MenuTest, AScenerysCardOpensThatSceneryFromTheMenu) {
    Start();
    Panle_Menu* menu = Menu("1");
    EXPECT_EQ(menu->Tab(), "Scenes");
    const std::string first = Shipped().sceneinfo.at(0).SceneName;
    // Nothing is painted yet, so the text is 0 of the number of models that belong to this
    // scenery.
    EXPECT_EQ(menu->all_ItemScenes.at(first).progressText->text(),
              "0/" + std::to_string(ExcelDataMgr::Instance()->ModelToSceneName.at(first).size()));
    // A tap at the card's middle reaches the card: nothing of the hidden Gallery lies over it.
    engine::Node* card = menu->node()->Find("Scenes/Scroll_Scenes/Viewport/Content/" + first);
    engine::ui::UiSystem& ui = engine::ui::UiSystem::Of(run());
    // The layout has to run before the corners are read, since the menu was built just now and its
    // rectangles may not be placed yet.
    ui.Layout();
    engine::Vec2 corners[4];
    card->GetComponent<engine::ui::RectTransform>()->GetScreenCorners(corners);
    // Corners 0 and 2 lie opposite each other, so half their sum is the middle: (0, 0) and (100,
    // 60) would give (50, 30).
    const engine::ui::UiSystem::Hit hit = ui.Raycast((corners[0] + corners[2]) * 0.5f);
    ASSERT_NE(hit.node, nullptr);
    // The topmost thing under the point may be a picture or text within the card, so a descendant
    // counts as a hit too.
    EXPECT_TRUE(hit.node == card || hit.node->IsChildOf(card)) << hit.node->name();
    Press(menu, "Scenes/Scroll_Scenes/Viewport/Content/" + first);
    EXPECT_FALSE(menu->IsShown());
    EXPECT_FALSE(game->cameraMove->MainCamera->orthographic) << "the scenery is seen in perspective";
    // The menu goes at once but the scenery's panel is looked for after half a second, as it need
    // not be up in the frame of the tap.
    Seconds(0.5f);
    EXPECT_TRUE(GameWindows::IsShown("Panel_CreateScenery"));
    EXPECT_EQ(game->CurrentModel, first);
    EXPECT_EQ(game->pos, "0") << "opened from the menu";
}

TEST_F(MenuTest, TheCarouselArrowsStepAndStopAtTheEnds) {
    Start();
    Panle_Menu* menu = Menu("1");
    CenterOnTurnPage* carousel = menu->Carousel();
    const int last = carousel->PageCount() - 1;
    ASSERT_GT(last, 0);
    Press(menu, "Scenes/btn_Scenes_Right"); // index − 1: already the first page
    EXPECT_EQ(carousel->index(), 0);
    EXPECT_EQ(carousel->targetP, -1);
    // Makes two presses more than there are steps to the last page, so the index has to be held at
    // the end.
    for (int i = 0; i < last + 2; ++i)
        Press(menu, "Scenes/btn_Scenes_Left");
    EXPECT_EQ(carousel->index(), last);
    Seconds(1);
    EXPECT_NEAR(carousel->horizontalNormalizedPosition(), 1, 0.002);
    EXPECT_EQ(carousel->points.at(size_t(last))->color.a, 1);
    EXPECT_EQ(carousel->points.at(0)->color.a, 0.5f);
    // One press back must leave the last page at once. If the two surplus presses had been
    // counted, the index would still be last here.
    Press(menu, "Scenes/btn_Scenes_Right");
    EXPECT_EQ(carousel->index(), last - 1);
}

TEST_F(MenuTest, AWheelStepTurnsTheCarouselOnePage) {
    Start();
    Panle_Menu* menu = Menu();
    Frames(3);
    Press(menu, "Bottom/Scenes");
    CenterOnTurnPage* carousel = menu->Carousel();
    engine::ui::PointerEventData wheel;
    wheel.scrollDelta = {0, -1}; // down: the next page
    carousel->OnScroll(wheel);
    EXPECT_EQ(carousel->index(), 1);
    // No time passes between the two calls, so the second is taken as part of the same flick and
    // ignored. After the second of waiting below, a new step counts again.
    carousel->OnScroll(wheel); // the same flick of the wheel
    EXPECT_EQ(carousel->index(), 1);
    Seconds(1);
    EXPECT_NEAR(carousel->horizontalNormalizedPosition(), carousel->PagePosition(1), 0.002);
    wheel.scrollDelta = {0, 1};
    carousel->OnScroll(wheel);
    carousel->OnScroll(wheel);
    Seconds(1);
    EXPECT_EQ(carousel->index(), 0);
    auto* strip = menu->node()->Find("Menubanner")->GetComponent<TopBannerLayout>();
    EXPECT_EQ(strip->Chosen(), 0) << "the carousel leaves the category strip alone";
}

TEST_F(MenuTest, TheStripAndThePageRowFollowEachOther) {
    Start();
    Panle_Menu* menu = Menu();
    Frames(3); // the strip lays its chips out two frames on
    auto* strip = menu->node()->Find("Menubanner")->GetComponent<TopBannerLayout>();
    CenterOnTurnPage* pages = menu->Pages();
    // The test goes to page 2 and back to 1, so it needs the Gallery and at least two categories.
    ASSERT_GE(pages->PageCount(), 3);
    // Chip and page share an index: chip 2 is the third sort row and opens page 2, the second
    // category.
    strip->Labels()[2]->GetComponent<engine::ui::Button>()->Click();
    Seconds(1);
    EXPECT_EQ(pages->index(), 2);
    EXPECT_NEAR(pages->horizontalNormalizedPosition(), pages->PagePosition(2), 0.002);
    EXPECT_EQ(strip->Chosen(), 2);
    EXPECT_FLOAT_EQ(strip->Labels()[2]->localScale().x, 1.2f);
    EXPECT_FLOAT_EQ(strip->Labels()[0]->localScale().x, 1);

    // A swipe of the page row one page back: the pager snaps there and the strip follows.
    engine::ui::PointerEventData drag;
    // The three calls stand for one gesture and must keep this order: the drag begins, the row
    // moves, and the end of the drag picks the page. A pull of 0.05 back from page 2 has to settle
    // on page 1, not spring back.
    pages->OnBeginDrag(drag);
    pages->SetHorizontalNormalizedPosition(pages->PagePosition(2) - 0.05f);
    pages->OnEndDrag(drag);
    EXPECT_EQ(pages->index(), 1);
    EXPECT_EQ(strip->Chosen(), 1);
    Seconds(1);
    EXPECT_NEAR(pages->horizontalNormalizedPosition(), pages->PagePosition(1), 0.002);

    // My Works goes back to the first page and lets sideways swipes of the list stay in it.
    auto* list =
        menu->node()->Find("parentScrollview/Viewport/Content/Scroll View")->GetComponent<CustomScrollRect>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_Parent, pages);
    // While this is true, sideways drags on the list are passed to the page row held in m_Parent.
    // My Works has no neighbouring pages to turn to, so it switches this off and the Gallery
    // switches it on again.
    EXPECT_TRUE(list->TranParent);
    Press(menu, "Bottom/My Works");
    EXPECT_EQ(pages->index(), 0);
    EXPECT_EQ(strip->Chosen(), 0);
    EXPECT_FALSE(list->TranParent);
    Press(menu, "Bottom/Gallery");
    EXPECT_TRUE(list->TranParent);
}

TEST(TopBannerLayoutTest, TheChosenChipIsCentredWhereTheRowAllows) {
    struct Case {
        // W is the row's width, x the chip's place in it and L the strip's width. The target is
        // minus x, held between L / 2 and W - L / 2: for 2000 and 1000 that is 500 to 1500, so x =
        // 100 gives -500 and x = 1900 gives -1500. For a row of 600 the limits cross (500 and
        // 100), so the half the chip lies in decides.
        float W, x, L, target;
    } cases[] = {
        {2000, 100, 1000, -500}, // near the left end: the row stays at its start
        {2000, 800, 1000, -800}, // in the middle: the chip is centred
        {2000, 1200, 1000, -1200},
        {2000, 1900, 1000, -1500}, // near the right end: the row's end meets the strip's
        {600, 200, 1000, -500},    // a row narrower than the strip: a chip in its first half, at its start
        {600, 500, 1000, -100}};   // and one in its second half brings its end to the strip's
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TopBannerLayout::TargetX(c.W, c.x, c.L), c.target) << c.x;
}

TEST_F(MenuTest, ScriptsSeeTheTabAndItsCards) {
    Start();
    // Builds and parses the report anew on each call, so every check sees the menu as it is at
    // that moment.
    auto state = [&] { return nlohmann::json::parse(ScriptStateJson(run())); };
    // The start-up has opened the menu on the shipped Gallery.
    EXPECT_EQ(state()["tab"], "Gallery");
    EXPECT_EQ(state()["cards"].size(), Shipped().mapinfo.size());
    SmallTables({"*"});
    Panle_Menu* menu = Menu();
    EXPECT_EQ(state()["tab"], "Gallery");
    // The names are compared in order, so scripts can rely on the list matching what the player
    // sees, not just its length.
    EXPECT_EQ(state()["cards"], nlohmann::json(menu->Cards()));
    EXPECT_EQ(state()["cards"].size(), 4u);
    Press(menu, "Bottom/Scenes");
    EXPECT_EQ(state()["tab"], "Scenes");
    EXPECT_EQ(state()["cards"][0], Shipped().sceneinfo.at(0).SceneName);
    Manager().HideWindow(menu);
    // A hidden menu still exists, but scripts must not take its last tab for the current screen,
    // so the name is empty.
    EXPECT_EQ(state()["tab"], "");
}

} // namespace
} // namespace windowstest
