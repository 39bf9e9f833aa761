// A headless run with the colouring camera rig, the controller's model nodes and one model's
// camera values, stepped at a fixed 1/60 s with touches fed straight into the run's input.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "camera/CameraMove.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/GameManager.h"
#include "hub/GameRespons.h"
#include "savedata/Records.h"

namespace camera_testing {

using engine::TouchEvent;
using engine::Vec2;
using engine::Vec3;

inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr Vec2 kScreenCenter{540, 960};

// The camera values of the one model every test opens.
inline CameraPra ModelPra() {
    CameraPra p;
    p.Size = 20;
    p.MaxSize = 25;
    p.MinSize = 4;
    p.ShowZ = -30;
    p.ResetSize = 18;
    p.ResetX = -8;
    p.ResetY = 12;
    p.ResetZ = -9;
    p.Rate = 9;
    p.RfSpeed = 4;
    return p;
}

class CameraRig : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HostOptions options;
        options.resources = TESSERA_RESOURCES_DIR;
        host = std::make_unique<engine::HeadlessHost>(options, kDt);
        run = &host->run();
        input = &engine::Input::Of(*run);
        gm = GameManager::Instance();
        input->multiTouchEnabled = true; // pinches need both fingers
        gm->curentGameScene = GameScene::ColouringScene;
        gm->GetuserDate().IsGuide = true;
        gm->FlashSceneing = true;

        engine::Scene& scene = run->scene();
        anchor = scene.CreateNode("boxs_parent");
        anchor->SetPosition({3, 2, 0});
        boxs = scene.CreateNode("boxs", anchor);
        gm->boxs_parent = anchor;
        gm->boxs = boxs;

        rigNode = scene.CreateNode("CameraRig");
        rig = rigNode->AddComponent<CameraMove>();
        camNode = scene.CreateNode("Main Camera", rigNode);
        camNode->SetTag("MainCamera");
        cam = camNode->AddComponent<engine::Camera>();
        lightNode = scene.CreateNode("Directional Light");
        light = lightNode->AddComponent<engine::Light>();
        rig->MainCamera = cam;
        rig->light = light;
        rig->PlayingColor = engine::Color(0.9f, 0.9f, 0.8f);
        rig->UI_MainColor = engine::Color(0.1f, 0.2f, 0.3f);
        rig->UI_GamingColor = engine::Color(0.4f, 0.5f, 0.6f);
        rig->fogcolor1 = engine::Color(0.7f, 0.6f, 0.5f);
        rig->cameraPra["model"] = ModelPra();
    }
    void TearDown() override {
        host.reset();
        GameRespons::ClearAll();
    }

    // The colouring view of "model", as a model load leaves it.
    void OpenModel(float progress = 0) { rig->SetCamera("model", progress); }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            run->Frame(kDt);
    }
    void Touch(int finger, TouchEvent event, Vec2 at) { input->OnTouch(finger, event, at); }

    // The world point on the plane of the painting face (z = 0) under a screen point.
    Vec3 WorldAt(Vec2 screen) const {
        const float depth = -cam->node()->position().z;
        return cam->ScreenToWorldPoint({screen.x, screen.y, depth});
    }

    engine::LogCapture log;
    std::unique_ptr<engine::HeadlessHost> host;
    engine::Engine* run = nullptr;
    engine::Input* input = nullptr;
    GameManager* gm = nullptr;
    engine::Node* anchor = nullptr;
    engine::Node* boxs = nullptr;
    engine::Node* rigNode = nullptr;
    CameraMove* rig = nullptr;
    engine::Node* camNode = nullptr;
    engine::Camera* cam = nullptr;
    engine::Node* lightNode = nullptr;
    engine::Light* light = nullptr;
};

inline void ExpectNear(Vec3 a, Vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

} // namespace camera_testing
