// A headless run of the colouring game on the shipped resources, with a fresh data folder, a
// 540 x 960 screen and a fixed frame time, plus helpers that act as the player's finger.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "camera/CameraMove.h"
#include "engine/core/Node.h"
#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "windows/GameWorld.h"

class ColouringTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540, kHeight = 960;

    void SetUp() override {
        data_ = std::filesystem::temp_directory_path() /
                ("colouring_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        Start();
    }
    void TearDown() override {
        host_.reset();
        std::filesystem::remove_all(data_);
    }
    // A new run on the same data folder (a restart of the game).
    void Start() {
        host_.reset();
        engine::HostOptions options;
        options.resources = TESSERA_RESOURCES_DIR;
        options.dataDir = data_;
        options.width = kWidth;
        options.height = kHeight;
        host_ = std::make_unique<engine::HeadlessHost>(options);
        BeforeGame(host_->run());
        game = GameWorld::Start(host_->run());
        input = &engine::Input::Of(host_->run());
        AfterGame();
        // The start-up's 2 s: the tables and the saved data are read at its end.
        host_->RunUntil([this] { return game->StartupOver(); }, 600);
        AfterStartup();
    }
    // Hooks of a fixture that sets the run up differently (a clock, a sender), and that sees the
    // game once its start-up is over.
    virtual void BeforeGame(engine::Engine&) {}
    virtual void AfterGame() {}
    virtual void AfterStartup() {}
    engine::Engine& run() { return host_->run(); }
    void Frames(int n) { host_->RunFrames(n); }
    // Runs frames until done; the level data parses on a worker, so the limit is real time too.
    bool Until(const std::function<bool()>& done, int maxFrames = 600) {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; !done(); ++frame) {
            if (frame >= maxFrames && std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
                return false;
            Frames(1);
        }
        return true;
    }
    // Opens a model and runs until its level is laid out.
    void Open(const std::string& name) {
        game->InitMap(name);
        ASSERT_TRUE(Until([this] {
            return !game->IsLoadingModel() && (game->FlashSceneing || !game->LoadError().empty());
        })) << "the layout of "
            << name << " did not finish";
        ASSERT_EQ(game->LoadError(), "");
    }
    engine::Camera* camera() { return game->cameraMove->MainCamera; }
    // Zooms in as the magnifier does and centres the view on the box.
    void Focus(const SceneBox& box) {
        engine::Node* eye = camera()->node();
        engine::Vec3 cell = game->CellPosition(box);
        eye->SetPosition({cell.x, cell.y, eye->position().z});
        camera()->orthographicSize = 7;
        game->ShowCurrentColorforSelect();
    }
    engine::Vec2 ScreenOf(const SceneBox& box) {
        engine::Vec3 p = camera()->WorldToScreenPoint(game->CellPosition(box));
        return {p.x, p.y};
    }
    // A finger goes down in this frame and lifts in the next.
    void Tap(engine::Vec2 at) {
        input->OnTouch(0, engine::TouchEvent::Down, at);
        Frames(1);
        input->OnTouch(0, engine::TouchEvent::Up, at);
        Frames(1);
    }
    SceneBox* FirstUnpainted(const std::string& number = "") {
        for (SceneBox* box : game->SceneBoxs)
            if (box->IsColouring == 0 && (number.empty() || box->number == number)) return box;
        return nullptr;
    }

    std::filesystem::path data_;
    std::unique_ptr<engine::HeadlessHost> host_;
    GameManager* game = nullptr;
    engine::Input* input = nullptr;
};
