// A headless run of the whole game on the shipped resources, with small terrains of our own in
// place of the shipped ones: each "ScenePrefab/<scenery>" holds a ground with a collider and a
// hidden node per model of the scenery's row, in a row along x. The terrains are written into a
// resources folder of the test's own (the shipped entries linked in), so a test can also leave
// one out or change one before the scenery opens.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ExcelDataMgr.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/GameWindows.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "scenery/CameraMove_CreateScenery.h"
#include "scenery/SquareColumn.h"
#include "tests/windows/WindowsFixture.h"
#include "windows/Panel_CreateScenery.h"

namespace scenerytest {

namespace fs = std::filesystem;
using nlohmann::json;

inline constexpr const char* kTown = "Dream Town";

// The terrain template of a scenery: "Models" first, then the ground.
inline json Terrain(const std::string& scenery, const std::vector<std::string>& models) {
    json holder = {{"name", "Models"}, {"children", json::array()}};
    for (size_t i = 0; i < models.size(); ++i)
        holder["children"].push_back(
            {{"name", models[i]}, {"active", false}, {"position", {3.0 * double(i) - 9, 0, 2}}});
    json ground = {{"name", "Ground"},
                   {"components", json::array({{{"type", "BoxCollider"}, {"size", {30, 0.2, 30}}}})}};
    return {{"name", scenery}, {"children", json::array({holder, ground})}};
}

class SceneryTest : public windowstest::WindowsTest {
protected:
    fs::path resources;

    void SetUp() override {
        WindowsTest::SetUp();
        resources = data.string() + "-resources";
        fs::remove_all(resources);
        fs::create_directories(resources / "ScenePrefab");
        for (const auto& entry : fs::directory_iterator(TESSERA_RESOURCES_DIR))
            if (entry.path().filename() != "ScenePrefab")
                fs::create_directory_symlink(entry.path(), resources / entry.path().filename());
    }
    void TearDown() override {
        WindowsTest::TearDown();
        fs::remove_all(resources);
    }

    // A new run on the test's data and resources; the shipped sceneries get their terrains.
    void Start(bool writeTerrains = true) {
        host.reset();
        events.sent.clear();
        engine::HostOptions options;
        options.resources = resources;
        options.dataDir = data;
        host = std::make_unique<engine::HeadlessHost>(options, kFrame);
        InstallDesktopServices(host->run(), {.rewards = true, .analytics = true, .dataDir = data});
        RegisterColouringWindows();
        game = GameWorld::Start(host->run());
        game->Event_sDK = &events;
        host->RunUntil([this] { return game->StartupOver(); }, 600);
        if (!writeTerrains) return;
        for (const auto& [scenery, models] : ExcelDataMgr::Instance()->ModelToSceneName)
            WriteTerrain(scenery, models);
    }
    void WriteTerrain(const std::string& scenery, const std::vector<std::string>& models) {
        std::ofstream(resources / "ScenePrefab" / (scenery + ".json")) << Terrain(scenery, models).dump(1);
    }

    static std::vector<std::string> ModelsOf(const std::string& scenery) {
        return ExcelDataMgr::Instance()->ModelToSceneName.at(scenery);
    }
    DateManager& Data() { return *DateManager::Instance(); }
    engine::Prefs& Store() { return *run().Find<engine::Prefs>(); }
    json Saved(const std::string& key) { return json::parse(Store().GetString(key), nullptr, false); }
    json SavedScenery(const std::string& scenery) { return Saved("creatModel" + scenery); }
    void Finish(const std::string& model, float progress = 1) { Data().userDate.pros[model] = progress; }

    // Opens a scenery as the menu or a finished model does, and lets its 0.3 s pass.
    Panel_CreateScenery* Open(const std::string& scenery, const std::string& pos = "0") {
        GameWindows::Hide("Panle_Menu"); // as its scenery card does
        game->InitScene(scenery, pos);
        Seconds(0.5f);
        return Find<Panel_CreateScenery>();
    }
    // Back to the menu's Scenes tab through the window's button.
    void Leave(Panel_CreateScenery* window) {
        Press(window, "btn_backtoScenes");
        Frames(2);
    }
    // Runs frames until done; level data parses on a worker, so the limit is real time too.
    bool Until(const std::function<bool()>& done, int maxFrames = 600) {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; !done(); ++frame) {
            if (frame >= maxFrames && std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
                return false;
            host->RunFrames(1);
        }
        return true;
    }
    // The back key (Escape) pressed and let go.
    void BackKey() {
        engine::Input::Of(run()).OnKey(engine::KeyCode::Escape, true);
        Frames(1);
        engine::Input::Of(run()).OnKey(engine::KeyCode::Escape, false);
        Frames(2);
    }
    void Place(Panel_CreateScenery* window, const std::string& model) {
        Press(window, "Scroll View/Viewport/Content/" + model);
    }
    engine::Node* ModelNode(const std::string& model) {
        engine::Node* holder = game->squareColumn->Models();
        return holder ? holder->Find(model) : nullptr;
    }
    // Runs until the model stands on its spot again after a placement (its drop has ended).
    bool Landed(const std::string& model, engine::Vec3 spot) {
        return host->RunUntil(
            [&] {
                engine::Node* n = ModelNode(model);
                return n && engine::Vec3::Distance(n->position(), spot) < 1e-4f;
            },
            200);
    }
    // Runs until the scenery camera has come back from a placement and takes input again.
    bool CameraStill() {
        return host->RunUntil([this] { return !game->squareColumn->cameraMove->CanPlay; }, 600);
    }
    // The events of that name the run wrote to events.jsonl (attribution ones among them).
    std::vector<json> FileEvents(const std::string& name) {
        std::vector<json> out;
        std::ifstream in(data / "events.jsonl");
        for (std::string line; std::getline(in, line);)
            if (json e = json::parse(line, nullptr, false); e.is_object() && e.value("event", "") == name)
                out.push_back(e);
        return out;
    }
};

} // namespace scenerytest
