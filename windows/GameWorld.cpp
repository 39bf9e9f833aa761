#include "windows/GameWorld.h"

#include "camera/CameraMove.h"
#include "common/DelayedActionRunner.h"
#include "config/MapList.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/res/Resources.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/GameRespons.h"
#include "scenery/CameraMove_CreateScenery.h"
#include "scenery/SceneryVoxels.h"
#include "scenery/SquareColumn.h"
#include "services/SDKManagerTest.h"
#include "ui/UIManager.h"
#include "ui/UIWindowRegistry.h"
#include "windows/Panle_Game.h"

namespace {

constexpr engine::Color Rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

const engine::Color kSkyTop = Rgb(0xBF, 0xE0, 0xFF);
const engine::Color kSkyBottom = Rgb(0xFF, 0xE9, 0xF1);

engine::MaterialPtr MakeSky() {
    auto sky = std::make_shared<engine::Material>("Skybox/Gradient");
    sky->SetColor("_TopColor", kSkyTop);
    sky->SetColor("_BottomColor", kSkyBottom);
    return sky;
}

CameraMove* BuildCameraRig(engine::Engine& run, engine::Light* light) {
    engine::Node* rig = run.scene().CreateNode("CameraRig");
    engine::Node* cameraNode = run.scene().CreateNode("Main Camera", rig);
    cameraNode->SetTag("MainCamera");
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 2000;

    auto* move = rig->AddComponent<CameraMove>();
    move->MainCamera = camera;
    move->light = light;
    move->sky = MakeSky();
    move->fogcolor1 = kSkyBottom;
    move->fogcolor2 = Rgb(0xDD, 0xEE, 0xFF);
    // The screens' backgrounds: the sky's two ends, so the picture sits on the same soft light.
    move->UI_MainColor = kSkyTop;
    move->UI_GamingColor = kSkyTop;
    move->PlayingColor = Rgb(0xF4, 0xEE, 0xFA);
    move->_RotationSpeed = GameWorld::kRotationSpeed;
    camera->backgroundColor = move->PlayingColor;

    // The scenery view. Terrains are 20-30 units across and centred at the origin: a pan may bring
    // any edge to the middle of the view, sideways or in depth, never the terrain out of it; the
    // pan keeps the terrain's height, and the band only has to hold where it was put.
    auto* scenery = rig->AddComponent<CameraMove_CreateScenery>();
    scenery->camera = cameraNode;
    scenery->MinX = -12;
    scenery->MaxX = 12;
    scenery->Miny = -5;
    scenery->Maxy = 5;
    scenery->MinZ = -12;
    scenery->MaxZ = 12;
    scenery->fitOpening = true;
    return move;
}

} // namespace

namespace GameWorld {

GameManager* Start(engine::Engine& run) {
    run.AddTeardown([] {
        GameRespons::ClearAll();
        GameWindows::Reset();
    });
    // The controller shows its windows by class name.
    UIWindowRegistry::Register<Panle_Game>();
    // Terrain templates name the voxel component of their ground and models.
    RegisterSceneryComponents();
    // Singletons the first model's opening asks for, made while the scene is small: a singleton
    // asked for first looks through every component, which is 200,000 once a large model is built.
    UIManager::Instance();
    DelayedActionRunner::Instance();
    engine::RenderSettings& settings = engine::RenderSettings::Of(run);
    settings.skybox = MakeSky();
    settings.ambientLight = {0.62f, 0.62f, 0.66f, 1};

    engine::Node* lightNode = run.scene().CreateNode("Directional Light");
    lightNode->SetLocalEulerAngles({40, 30, 0}); // from the upper left, behind the viewer
    auto* light = lightNode->AddComponent<engine::Light>();
    CameraMove* camera = BuildCameraRig(run, light);

    // The scene's values are in place before the controller wakes, as a loaded scene has them;
    // its waking starts the app (the loading window, the tables, the saved data, the menu).
    engine::Node* node = run.scene().CreateNode("GameManager");
    node->SetActive(false);
    auto* maps = node->AddComponent<MapList>();
    auto* game = node->AddComponent<GameManager>();
    game->cameraMove = camera;
    game->mapList = maps;
    game->color = kHighlight;
    game->DIS = kDragSampleDistance;
    game->Event_sDK = SDKManagerTest::Instance();
    game->squareColumn = run.scene().CreateNode("SquareColumn")->AddComponent<SquareColumn>();
    game->createScenery = camera->node()->GetComponent<CameraMove_CreateScenery>();

    // The painting face rings the cells that carry the highlight; its copy is made at Game_Start.
    if (auto* resources = run.Find<engine::Resources>())
        if (engine::MaterialPtr face = resources->LoadMaterial("Materials/VoxelPaintingFace"))
            face->SetColor("_Highlight", engine::Color(kHighlight));
    node->SetActive(true);
    return game;
}

} // namespace GameWorld
