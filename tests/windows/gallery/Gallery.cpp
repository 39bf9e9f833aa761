// A look at every window: opens the real desktop window, starts the game, shows each window in
// turn and saves what the screen shows to OUT/<window>.png (the menu once per tab, with a few
// models started and finished). Not a test; run under a display:
//   windows_gallery OUT RESOURCES [LANGUAGE] [WIDTHxHEIGHT]
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/CommandLine.h"
#include "app/SdlHost.h"
#include "config/ExcelDataMgr.h"
#include "config/LocalizationMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gl/GlRenderer.h"
#include "engine/host/Host.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/Png.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/DesktopServices.h"
#include "ui/UIManager.h"
#include "windows/CenterOnTurnPage.h"
#include "windows/GameWorld.h"
#include "windows/Panel_GameFinish.h"
#include "windows/Panel_Guide.h"
#include "windows/Panel_Quit.h"
#include "windows/Panel_RemoveModel.h"
#include "windows/Panel_Set.h"
#include "windows/Panel_Settlement.h"
#include "windows/Panel_Star.h"
#include "windows/Panel_Time.h"
#include "windows/Panel_Toast.h"
#include "windows/Panel_noad.h"
#include "windows/Panle_Menu.h"
#include "windows/ScreenShot.h"
#include "windows/Windows.h"

namespace fs = std::filesystem;

// Sets up the host, services, renderer and game in that order, then walks through the windows in
// one long session. Windows and saved data carry over from one shot to the next, so moving a step
// can change the later pictures.
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const fs::path out = argv[1];
    const std::string lang = argc > 3 ? argv[3] : "";
    fs::create_directories(out);
    CommandLine options;
    options.windowWidth = 540;
    options.windowHeight = 960;
    // A size can only follow a language; an empty language argument keeps the device's own.
    // Whatever sscanf cannot read keeps its default, so "800" alone gives 800 by 960.
    if (argc > 4) std::sscanf(argv[4], "%dx%d", &options.windowWidth, &options.windowHeight);
    SdlHost host;
    if (!host.Open(options)) return 1;
    auto run = std::make_unique<engine::Engine>();
    engine::HostOptions services;
    services.resources = argv[2];
    services.dataDir = out / "data";
    // Emptied on every run, so that progress saved by an earlier run cannot show up in the
    // pictures. Only the data folder goes; pictures already in OUT stay until overwritten.
    fs::remove_all(services.dataDir);
    fs::create_directories(services.dataDir);
    // Taken from the opened window and not from the options, because the drawable size in pixels
    // can differ from the size asked for.
    services.width = host.drawableWidth();
    services.height = host.drawableHeight();
    engine::InstallServices(*run, services);
    InstallDesktopServices(*run, {.rewards = true, .analytics = false, .dataDir = services.dataDir});
    if (!lang.empty()) engine::SetDeviceLanguageOverride(lang);
    auto renderer = std::make_unique<engine::gl::GlRenderer>();
    // Ownership moves away with InstallRenderer below, so this plain pointer is kept for reading
    // frames back. It must not be used once the engine is gone.
    engine::gl::GlRenderer* gl = renderer.get();
    gl->Init();
    engine::ui::DrawList list;
    // Rebuilds the one shared list each time the renderer asks, and hands out its address. Both
    // the list and the engine are captured by reference, so they have to outlive the renderer's
    // last request.
    gl->SetUiSource([&]() -> const engine::ui::DrawList* {
        engine::ui::BuildDrawList(*run, list);
        return &list;
    });
    engine::InstallRenderer(*run, std::move(renderer));
    RegisterColouringWindows();
    GameManager* game = GameWorld::Start(*run);
    LocalizationMgr::CheckSystemLanguage(true);
    // Each step advances the game by a fixed 1/30 s however long it really takes, so waits are
    // counted in game time: 20 frames are about 0.67 s.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            host.PumpEvents(*run);
            run->Frame(1.0f / 30);
            host.Present();
        }
    };
    // Reads back the frame last drawn, so a change needs at least one frame before it can be seen
    // here. If the read fails, no file is written and the run goes on.
    auto shot = [&](const std::string& name) {
        std::vector<uint8_t> px;
        int w = host.drawableWidth(), h = host.drawableHeight();
        if (gl->ReadFrame(w, h, px)) engine::WritePng(out / (name + ".png"), w, h, px);
    };
    frames(10);
    // Gives up after 300 frames, 10 s of game time, so a start-up that never ends cannot hang the
    // tool.
    for (int i = 0; i < 300 && !game->StartupOver(); ++i)
        frames(1); // the start-up's 2 s: the tables and the saved data are read at its end
    UIManager& ui = *UIManager::Instance();
    // Show, settle for 20 frames, save, hide, then 5 more frames before the next window. An empty
    // hide leaves the window open on purpose, for the steps that follow to work on.
    auto each = [&](const std::string& name, std::function<void()> show, std::function<void()> hide) {
        show();
        frames(20);
        shot(name);
        hide();
        frames(5);
    };
    // Set only after the start-up, since saved data is read at its end and could replace an
    // earlier value.
    DateManager::Instance()->userDate.SceneGuide = true;
    each(
        "Panel_Settlement_1", [&] { ui.ShowWindow<Panel_Settlement>(UIWindowContextData("x")); }, [] {});
    {
        auto* w = ui.FindWindow<Panel_Settlement>();
        // The window is still open from the shot above. The second picture is taken 3 frames (0.1
        // s) after the press and the third 40 frames later, to catch both the early and the
        // settled state.
        w->node()->Find("Setitem/Get_Limt/get_ad")->GetComponent<engine::ui::Button>()->Click();
        frames(3);
        shot("Panel_Settlement_2");
        frames(40);
        shot("Panel_Settlement_3");
        w->node()->Find("Setitem/Watch_Limt/reward_ad")->GetComponent<engine::ui::Button>()->Click();
        frames(15);
        shot("Panel_Settlement_4");
        frames(60);
        ui.HideWindow(w);
        // Nothing above opens this window directly, yet it is hidden too, so that its own shot
        // below starts with it closed.
        ui.HideWindow(ui.FindWindow<Panel_GameFinish>());
        frames(5);
    }
    DateManager::Instance()->userDate.SceneGuide = false;
    each(
        "Panel_GameFinish",
        [&] {
            ui.ShowWindow<Panel_GameFinish>(UIWindowContextData("x"));
            frames(2);
            // Raised two frames after the window is shown, so that the window is already up when
            // the event goes out.
            GameRespons::ShowGuid_GotoScene.Raise();
        },
        [&] { ui.HideWindow(ui.FindWindow<Panel_GameFinish>()); });
    each(
        "Panel_Time",
        [&] {
            // Has to be set before the screenshot button is pressed for Panel_Time_toast. The
            // window stays open through the four Panel_Time shots, so setting it once is enough.
            ui.ShowWindow<Panel_Time>()->screenShot()->folder =
                out / "Pictures"; // never the user's own folder
            game->InitTimeUI();
        },
        [] {});
    // Only the popup is switched off afterwards; the window under it is needed again by the next
    // shot.
    each(
        "Panel_Time_offer", [&] { GameRespons::ShowPopStepAD.Raise(); },
        [&] { ui.FindWindow<Panel_Time>()->node()->Find("Popup")->SetActive(false); });
    each(
        "Panel_Time_noad", [&] { GameRespons::ShowNoStepAD.Raise(); },
        [&] { ui.FindWindow<Panel_Time>()->node()->Find("Popup_noad")->SetActive(false); });
    each(
        "Panel_Time_toast",
        [&] {
            ui.FindWindow<Panel_Time>()
                ->node()
                ->Find("StepTime/screenShot")
                ->GetComponent<engine::ui::Button>()
                ->Click();
        },
        [&] { ui.HideWindow(ui.FindWindow<Panel_Time>()); });
    each(
        "Panel_Set",
        [&] {
            ui.ShowWindow<Panel_Set>();
            // Lets the window settle before the press; the 20 frames inside each() then show the
            // result of the press.
            frames(20);
            ui.FindWindow<Panel_Set>()
                ->node()
                ->Find("bg/music/music_btn")
                ->GetComponent<engine::ui::Button>()
                ->Click();
        },
        [&] { ui.HideWindow(ui.FindWindow<Panel_Set>()); });
    each(
        "Panel_Star",
        [&] {
            ui.ShowWindow<Panel_Star>();
            frames(20);
            ui.FindWindow<Panel_Star>()
                ->node()
                ->Find("bg/startlist/3")
                ->GetComponent<engine::ui::Button>()
                ->Click();
        },
        [&] { ui.HideWindow(ui.FindWindow<Panel_Star>()); });
    each(
        "Panel_Star_address",
        [&] {
            // No mail program: the feedback address stays on show.
            engine::UrlOpener before = engine::SetUrlOpener([](std::string_view) { return false; });
            ui.ShowWindow<Panel_Star>();
            frames(20);
            ui.FindWindow<Panel_Star>()
                ->node()
                ->Find("bg/reward_btn")
                ->GetComponent<engine::ui::Button>()
                ->Click();
            // Put back with no frame run since the press, so the false answer only reaches an
            // address opened within Click() itself.
            engine::SetUrlOpener(before);
        },
        [&] { ui.HideWindow(ui.FindWindow<Panel_Star>()); });
    each(
        "Panel_Quit", [&] { ui.ShowWindow<Panel_Quit>(); },
        [&] { ui.HideWindow(ui.FindWindow<Panel_Quit>()); });
    each(
        "Panel_RemoveModel", [&] { ui.ShowWindow<Panel_RemoveModel>(UIWindowContextData("sunset")); },
        [&] { ui.HideWindow(ui.FindWindow<Panel_RemoveModel>()); });
    each(
        "Panel_Toast", [&] { Panel_Toast::Say("Could not import", "sea.png: the file cannot be read"); },
        [&] { ui.HideWindow(ui.FindWindow<Panel_Toast>()); });
    each(
        "Panel_Guide", [&] { ui.ShowWindow<Panel_Guide>(); },
        [&] { ui.HideWindow(ui.FindWindow<Panel_Guide>()); });
    each(
        "Panle_Loading",
        [&] { ui.ShowWindow<Panle_Loading>(UIWindowContextData(std::string(GameWindows::kLoadingAtOnce))); },
        [&] { ui.HideWindow(ui.FindWindow<Panle_Loading>()); });
    each(
        "Panel_noad", [&] { ui.ShowWindow<Panel_noad>(); },
        [&] { ui.HideWindow(ui.FindWindow<Panel_noad>()); });
    // The menu, with a few models started and two finished.
    {
        auto& pros = DateManager::Instance()->userDate.pros;
        const auto& models = ExcelDataMgr::Instance()->Config().mapinfo;
        const float shown[] = {0.42f, 1, 0.07f, 0.815f, 1, 0.23f};
        // Takes every third model, so rows 0, 3, 6, 9, 12 and 15 get the six values, where 1 means
        // finished. A short table ends the loop early: with 8 models only rows 0, 3 and 6 are
        // filled.
        for (size_t i = 0; i < std::size(shown) && i * 3 < models.size(); ++i)
            pros[models[i * 3].ModleNamne] = shown[i];
    }
    // Progress is filled in before the menu first opens. The menu then stays open to the end, and
    // each later shot only moves it to another place.
    each(
        "Panle_Menu_Gallery", [&] { ui.ShowWindow<Panle_Menu>(); }, [] {});
    auto* menu = ui.FindWindow<Panle_Menu>();
    each(
        "Panle_Menu_Category",
        [&] {
            GameRespons::SetPoint.Raise(2);
            GameRespons::OnBannerClick.Raise(2);
        },
        [] {});
    each(
        "Panle_Menu_MyWorks", [&] { menu->ChoiceMenu("My Works"); }, [] {});
    each(
        "Panle_Menu_Scenes", [&] { menu->ChoiceMenu("Scenes"); }, [] {});
    each(
        "Panle_Menu_Coming", [&] { menu->Carousel()->SetPoint(-3); }, [] {});
    DateManager::Instance()->userDate.pros.clear();
    each(
        "Panle_Menu_MyWorks_empty",
        [&] {
            // The open menu was built while there was progress, so it is refreshed after the map
            // is cleared and before the tab is chosen.
            menu->Reflashpro();
            menu->ChoiceMenu("My Works");
        },
        [] {});
    // Destroyed by hand while the draw list and the window are still alive. Left to the end of
    // scope, the list would go first, as it was declared after the engine.
    run.reset();
    return 0;
}
