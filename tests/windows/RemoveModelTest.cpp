// Removing one of the player's own models from the menu: a long press or a right-click on its card
// asks (Panel_RemoveModel); Remove takes the model, its saved progress and its card away, Keep and
// the back key leave everything as it was, and a shipped card offers nothing.
#include <chrono>
#include <fstream>
#include <optional>

#include "WindowsFixture.h"
#include "config/ExcelDataMgr.h"
#include "engine/input/Input.h"
#include "engine/platform/Png.h"
#include "engine/prefs/Prefs.h"
#include "engine/res/Resources.h"
#include "engine/ui/RectTransform.h"
#include "modelmaker/PlayerModels.h"
#include "windows/Panel_RemoveModel.h"
#include "windows/Panel_Toast.h"
#include "windows/Panle_Menu.h"

namespace windowstest {
namespace {

constexpr const char* kMine = "stripes";
constexpr const char* kProgress = "GameDatestripes";

class RemoveModelTest : public WindowsTest {
protected:
    std::optional<ModelLibrary> library;
    std::string shipped; // a shipped model, started too

    void SetUp() override {
        WindowsTest::SetUp();
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 16 * 8; ++i)
            rgba.insert(rgba.end(), {uint8_t((i % 16) * 16), 90, 90, 255});
        const fs::path picture = data / "stripes.png";
        const std::string png = *engine::EncodePng(16, 8, rgba);
        std::ofstream(picture, std::ios::binary).write(png.data(), std::streamsize(png.size()));
        library = ModelLibrary::Load(data / "models");
        std::string error;
        ASSERT_TRUE(library->Import(picture, "", {}, {}, error)) << error;
        // A run that plays the library, as the program starts one; the model is started, so it is
        // My Works' only card and lies on screen.
        host = std::make_unique<engine::HeadlessHost>(
            engine::HostOptions{.resources = TESSERA_RESOURCES_DIR, .dataDir = data}, kFrame);
        InstallDesktopServices(host->run(), {.rewards = true, .analytics = false, .dataDir = data});
        InstallPlayerModels(host->run().Get<engine::Resources>(), *library);
        RegisterColouringWindows();
        game = GameWorld::Start(host->run());
        game->Event_sDK = &events;
        host->RunUntil([this] { return game->StartupOver(); }, 600);
        game->GetuserDate().pros[kMine] = 0.4f;
        shipped = ExcelDataMgr::Instance()->Config().mapinfo.front().ModleNamne;
        game->GetuserDate().pros[shipped] = 0.2f;
        run().Get<engine::Prefs>().SetString(kProgress, "{}");
    }
    void TearDown() override {
        SetRunningLibrary(nullptr);
        WindowsTest::TearDown();
    }
    engine::Input& Input() { return engine::Input::Of(run()); }
    Panle_Menu* WorksMenu() {
        if (Panle_Menu* shown = Find<Panle_Menu>()) Manager().DestroyWindow(shown);
        Panle_Menu* menu = Show<Panle_Menu>();
        menu->ChoiceMenu("My Works");
        Frames(2);
        return menu;
    }
    // The middle of a card of the menu, in window pixels.
    engine::Vec2 CardCentre(Panle_Menu* menu, const std::string& name) {
        engine::Node* card = menu->namekey.at(name)->obj;
        engine::Vec2 c[4];
        card->GetComponent<engine::ui::RectTransform>()->GetScreenCorners(c);
        return (c[0] + c[2]) * 0.5f;
    }
    void Hold(engine::Vec2 at, float seconds) {
        Input().OnPointerMove(at);
        Input().OnPointerDown(0, at);
        Seconds(seconds);
        Input().OnPointerUp(0, at);
        Frames(3);
    }
    void RightClick(engine::Vec2 at) {
        Input().OnPointerMove(at);
        Input().OnPointerDown(1, at);
        Frames(1);
        Input().OnPointerUp(1, at);
        Frames(3);
    }
    bool Asking() { return Shown<Panel_RemoveModel>(); }
};

TEST_F(RemoveModelTest, HoldingTheCardAsksAndRemoveTakesTheModelItsProgressAndItsCard) {
    Panle_Menu* menu = WorksMenu();
    ASSERT_EQ(menu->Cards(), (std::vector<std::string>{kMine, shipped}));
    Hold(CardCentre(menu, kMine), 0.3f);
    EXPECT_FALSE(Asking()) << "a short press is a tap";
    // The tap opened the model, whose level data parses on a worker: its end must not fall
    // into the next hold.
    const auto start = std::chrono::steady_clock::now();
    while (game->IsLoadingModel() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        Frames(1);
    ASSERT_FALSE(game->IsLoadingModel());
    menu = WorksMenu();
    Hold(CardCentre(menu, kMine), 0.7f);
    ASSERT_TRUE(Asking());
    EXPECT_EQ(Find<Panel_RemoveModel>()->Model(), kMine);
    EXPECT_TRUE(Shown<Panle_Menu>()) << "the held card does not open its model";

    Press(Find<Panel_RemoveModel>(), "bg/remove");
    EXPECT_FALSE(Asking());
    EXPECT_EQ(library->Find(kMine), nullptr);
    EXPECT_FALSE(fs::exists(data / "models" / kMine));
    EXPECT_FALSE(run().Get<engine::Prefs>().HasKey(kProgress));
    EXPECT_EQ(ModelLibrary::Load(data / "models").models().size(), 0u) << "gone for the next run too";
    menu = Find<Panle_Menu>();
    ASSERT_TRUE(menu && menu->IsShown());
    EXPECT_FALSE(menu->namekey.contains(kMine)) << "the cards are built afresh";
    EXPECT_FALSE(ExcelDataMgr::Instance()->nametoindex.contains(kMine));
    ASSERT_TRUE(Shown<Panel_Toast>());
    EXPECT_EQ(Find<Panel_Toast>()->Key(), "Removed from My models");
    EXPECT_EQ(Find<Panel_Toast>()->Detail(), kMine);
    Seconds(Panel_Toast::kSeconds + 0.5f);
    EXPECT_FALSE(Shown<Panel_Toast>());
}

TEST_F(RemoveModelTest, KeepAndTheBackKeyLeaveTheModelAndAMovedPressAsksNothing) {
    Panle_Menu* menu = WorksMenu();
    const engine::Vec2 at = CardCentre(menu, kMine);
    RightClick(at);
    ASSERT_TRUE(Asking());
    Press(Find<Panel_RemoveModel>(), "bg/keep");
    EXPECT_FALSE(Asking());

    RightClick(at);
    ASSERT_TRUE(Asking());
    Input().OnKey(engine::KeyCode::Escape, true);
    Frames(1);
    Input().OnKey(engine::KeyCode::Escape, false);
    Frames(3);
    EXPECT_FALSE(Asking()) << "the back key closes the question";
    EXPECT_TRUE(Shown<Panle_Menu>());

    // A press that slides (a scroll) is no long press.
    Input().OnPointerMove(at);
    Input().OnPointerDown(0, at);
    Frames(2);
    Input().OnPointerMove(at + engine::Vec2(0, 3 * Panle_Menu::kHoldSlop));
    Seconds(0.7f);
    Input().OnPointerUp(0, at + engine::Vec2(0, 3 * Panle_Menu::kHoldSlop));
    Frames(3);
    EXPECT_FALSE(Asking());

    EXPECT_NE(library->Find(kMine), nullptr);
    EXPECT_TRUE(run().Get<engine::Prefs>().HasKey(kProgress));
    EXPECT_TRUE(Find<Panle_Menu>()->namekey.contains(kMine));
}

TEST_F(RemoveModelTest, AShippedCardOffersNothing) {
    Panle_Menu* menu = WorksMenu();
    RightClick(CardCentre(menu, shipped));
    EXPECT_FALSE(Asking());
    Frames(10);
    menu = WorksMenu();
    Hold(CardCentre(menu, shipped), 0.7f);
    EXPECT_FALSE(Asking());
}

} // namespace
} // namespace windowstest
