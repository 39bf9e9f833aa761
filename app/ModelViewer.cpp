/*
 * Shows one voxel model in a small scene of its own, either as the flat face of numbered cells or
 * as a 3D body to orbit. Open builds sky, light and camera, and Load fills the VoxelController
 * that the other methods draw through. Each frame Update handles a resize and the keys, then lets
 * UpdateFace or UpdateOrbit move the camera. Each view keeps its own numbers (facePosition_ and
 * faceSize_, or yaw_, pitch_ and distance_), so switching back finds it as it was left.
 */
#include "app/ModelViewer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/res/Resources.h"
#include "savedata/LevelMapParser.h"
#include "voxel/VoxelAssets.h"
#include "voxel/VoxelController.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Raised to the wheel's movement: two notches forward give 0.88 * 0.88 = 0.77 of the size, one
// notch back gives 1 / 0.88 = 1.14.
constexpr float kZoomStep = 0.88f; // orthographic size factor per wheel notch
constexpr float kOrbitDegreesPerPixel = 0.3f;
const engine::Color kSkyTop{0.70f, 0.84f, 0.98f, 1};
const engine::Color kSkyBottom{0.99f, 0.90f, 0.93f, 1};

// The game's grey of a true colour (what an unpainted cell shows).
engine::Color Grey(engine::Color c) {
    // Green weighs most and blue least: pure green gives 0.707, pure blue 0.071. The weights add
    // up to 0.998, so white comes out just under 1.
    float l = 0.22f * c.r + 0.707f * c.g + 0.071f * c.b;
    return {l, l, l, 1};
}

} // namespace

// Calls fn for the cells of the layer z = 0 that hold a block, row by row from y = 0. Positions
// without a block are skipped, and without a loaded grid nothing is called. ApplyNumbers relies on
// this fixed order when it numbers colours by first appearance.
template <class Fn>
void ModelViewer::ForEachCell(Fn&& fn) const {
    if (!voxel_ || !voxel_->paintingBlocks) return;
    for (int y = 0; y < sizeY_; ++y)
        for (int x = 0; x < sizeX_; ++x)
            if (VoxelBlock* block = voxel_->paintingBlocks->Get(x, y, 0)) fn(x, y, *block);
}

ModelViewer* ModelViewer::Open(engine::Engine& run, const std::string& name) {
    engine::RenderSettings& settings = engine::RenderSettings::Of(run);
    auto sky = std::make_shared<engine::Material>("Skybox/Gradient");
    sky->SetColor("_TopColor", kSkyTop);
    sky->SetColor("_BottomColor", kSkyBottom);
    settings.skybox = sky;
    settings.ambientLight = {0.62f, 0.62f, 0.66f, 1};

    engine::Node* lightNode = run.scene().CreateNode("Directional Light");
    lightNode->SetLocalEulerAngles({40, 30, 0}); // from the upper left, behind the viewer
    auto* light = lightNode->AddComponent<engine::Light>();
    light->intensity = 0.5f;

    engine::Node* cameraNode = run.scene().CreateNode("Main Camera");
    cameraNode->SetTag("MainCamera");
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::Skybox;
    camera->backgroundColor = kSkyBottom;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 2000;

    auto* viewer = run.scene().CreateNode("ModelViewer")->AddComponent<ModelViewer>();
    viewer->camera_ = camera;
    // A failed load still gives the caller a viewer, with loaded_ false. FitFace then works out
    // the face view, and Show3D(false) makes the camera orthographic and applies it.
    viewer->loaded_ = viewer->Load(name);
    viewer->FitFace();
    viewer->Show3D(false);
    return viewer;
}

bool ModelViewer::Load(const std::string& name) {
    engine::Engine& run = engine::Engine::Current();
    auto* resources = run.Find<engine::Resources>();
    if (!resources) {
        engine::Log::Error("the model viewer needs the resources service");
        return false;
    }
    std::optional<nlohmann::json> table = resources->LoadJson("VoxelAsset");
    if (!table) {
        engine::Log::Error("no model table \"VoxelAsset\" in the resources; nothing to view");
        return false;
    }
    VoxelAssets assets =
        VoxelAssets::FromJson(*table, [&](const std::string& path) -> std::optional<VoxelBytes> {
            return resources->LoadBytes(path);
        });
    assets.InitDict();
    const VoxelBytes* bytes = assets.GetFile(name);
    if (!bytes) {
        engine::Log::Error(fmt::format("no model named \"{}\" in VoxelAsset", name));
        return false;
    }

    RegisterVoxelComponents();
    box_ = run.scene().CreateNode("ViewerBox");
    // Without the template a controller is added by hand with two plain materials, and Init is
    // called here. Both ways lead to VoxelController::Instance() below, which is still checked for
    // null.
    if (!resources->Instantiate("CoustomVoxel", node())) {
        engine::Log::Warning("no \"CoustomVoxel\" template; the model is drawn with default materials");
        auto* controller = node()->AddComponent<VoxelController>();
        controller->voxelMat = std::make_shared<engine::Material>("Game/PaintingFace");
        controller->voxelTransparentMat = std::make_shared<engine::Material>("Game/CustomVoxel");
        controller->Init();
    }
    voxel_ = VoxelController::Instance();
    std::string error;
    if (!voxel_ || !voxel_->ParseExternal(bytes, &error)) {
        engine::Log::Error(fmt::format("the model \"{}\" cannot be read: {}", name, error));
        return false;
    }
    // The sizes are needed before ApplyNumbers and ApplyLook, whose walk over the cells runs up to
    // sizeX_ and sizeY_.
    sizeX_ = voxel_->sizeX;
    sizeY_ = voxel_->sizeY;
    sizeZ_ = voxel_->sizeZ;
    voxel_->AdjustPos({}, nullptr, box_);
    voxel_->PrepareModelMesh(); // the viewer turns to the 3D model at any time
    ApplyNumbers(name);
    // Set here and not left to Open, because ApplyLook returns at once while loaded_ is false.
    loaded_ = true;
    ApplyLook();
    engine::Log::Info(fmt::format("viewing \"{}\": {} x {} x {} voxels", name, sizeX_, sizeY_, sizeZ_));
    return true;
}

// Gives each cell of the face its number: the one from the level data where that has an entry for
// the cell, otherwise one counted up by palette colour. Missing or unreadable level data is
// therefore only a warning.
void ModelViewer::ApplyNumbers(const std::string& name) {
    std::map<std::pair<int, int>, int> numbers;
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    std::string error;
    std::optional<std::string> text = resources->LoadText("2d_X/" + name);
    std::optional<LevelMap> levels = text ? ParseLevelMap(*text, &error) : std::nullopt;
    if (levels) {
        // The level itself plays no part; if two entries share x and y, the later one wins.
        for (const auto& [level, cells] : *levels)
            for (const VoxelInfo& cell : cells)
                numbers[{cell.x, cell.y}] = cell.Index;
    } else {
        engine::Log::Warning(fmt::format("no level data for \"{}\"{}; cells numbered by palette colour", name,
                                         error.empty() ? "" : " (" + error + ")"));
    }
    std::map<int, int> byColour; // palette index -> number, in order of first appearance
    std::vector<VoxelPos> cells;
    ForEachCell([&](int x, int y, VoxelBlock& block) {
        VoxelPos pos{x, y, 0};
        cells.push_back(pos);
        int number = 0;
        if (auto it = numbers.find({x, y}); it != numbers.end()) {
            number = it->second;
        } else {
            // try_emplace keeps the number of a colour already seen: palette indices 7, 7, 3 get
            // 1, 1, 2. The size is read before the insertion, so the first colour gets 1.
            auto [entry, added] = byColour.try_emplace(block.colorIndex, int(byColour.size()) + 1);
            // Numbers stop at 63, so from the 63rd colour on they all share it.
            number = std::min(entry->second, 63);
        }
        PaintedChunk* chunk = voxel_->GetPaintedChunk(block.subMeshIndex);
        if (chunk && chunk->uv) voxel_->PaintedNumberByBlock(number, &block, *chunk->uv);
    });
    voxel_->ShowMultiBlocks(cells, true);
    // The loop above changed the uv of many cells; each chunk is submitted once after it instead
    // of once per cell.
    for (auto& [index, chunk] : voxel_->paintingChunkDict)
        chunk->SubmitUV();
    voxel_->SubmitPaintedChunkUV2();
}

Vec3 ModelViewer::centre() const {
    // In the box's frame the block [x, y, z] spans x - 0.5..x + 0.5, y - 0.5..y + 0.5, z..z + 1.
    return {(sizeX_ - 1) * 0.5f, (sizeY_ - 1) * 0.5f, sizeZ_ * 0.5f};
}

// Fits the whole face into the window with a 15% margin, along whichever side is tighter. A face
// 30 wide and 20 high at aspect 0.5 needs a half height of max(10, 15 / 0.5) = 30, so faceSize_
// becomes 34.5. Clearing faceMoved_ lets later resizes fit it again. In 3D the result is only
// stored.
void ModelViewer::FitFace() {
    float aspect = std::max(0.1f, camera_->aspect());
    float half = std::max(sizeY_ * 0.5f, sizeX_ * 0.5f / aspect);
    faceSize_ = std::max(2.0f, half * 1.15f);
    // An orthographic camera shows the same size from any distance; z only has to keep the model
    // between the clip planes set in Open.
    facePosition_ = {centre().x, centre().y, -200};
    faceMoved_ = false;
    if (!threeD_) {
        camera_->node()->SetPosition(facePosition_);
        camera_->orthographicSize = faceSize_;
    }
}

float ModelViewer::FitDistance() const {
    // The sphere around the model's box fits the narrower of the two fields of view, so every
    // side of the model shows whichever way it is orbited.
    Vec3 target = box_ ? box_->TransformPoint(centre()) : centre();
    float radius = 2;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of `corner` choose the low or high end on x, y and z, so 0 to 7 visit all
        // eight corners.
        Vec3 local{corner & 1 ? sizeX_ - 0.5f : -0.5f, corner & 2 ? sizeY_ - 0.5f : -0.5f,
                   corner & 4 ? float(sizeZ_) : 0.0f};
        radius = std::max(radius, Vec3::Distance(box_ ? box_->TransformPoint(local) : local, target));
    }
    constexpr float kDegToRad = 3.14159265f / 180.0f;
    float halfHeight = std::tan(camera_->fieldOfView * 0.5f * kDegToRad);
    float halfWidth = halfHeight * std::max(0.1f, camera_->aspect());
    float halfAngle = std::atan(std::min(halfHeight, halfWidth));
    // A sphere touches the edge of the view at radius / sin(half angle), which is farther than a
    // tangent would give; 5% is added as a margin. With 35 degrees, a wide window and radius 10
    // this is 10 / 0.301 * 1.05, about 35.
    return radius / std::sin(halfAngle) * 1.05f;
}

void ModelViewer::RefitOnResize() {
    const engine::Screen& screen = engine::Screen::Of(engine::Engine::Current());
    if (screen.width == screenWidth_ && screen.height == screenHeight_) return;
    // A stored size of 0 x 0 marks the first call, which only records the window's size, as Open
    // has already fitted the face.
    bool first = screenWidth_ == 0 && screenHeight_ == 0;
    screenWidth_ = screen.width;
    screenHeight_ = screen.height;
    if (first || !loaded_) return;
    // Each view is fitted again only while the player has not adjusted it: a drag or zoom of the
    // face, or a zoom of the orbit, survives a resize.
    if (!faceMoved_) FitFace();
    if (!orbitZoomed_) {
        distance_ = FitDistance();
        if (threeD_) PlaceOrbitCamera();
    }
}

float ModelViewer::ClampFaceSize(float size) const {
    // A model 40 cells long allows 1.5 to 60. The floor of 8 gives small models an upper limit of
    // 12, so the range is never reversed.
    return std::clamp(size, 1.5f, std::max(8.0f, float(std::max(sizeX_, sizeY_))) * 1.5f);
}

void ModelViewer::ZoomFace(float halfHeight) {
    faceSize_ = ClampFaceSize(halfHeight);
    faceMoved_ = true;
    // In 3D the size is only kept; Show3D(false) puts it on the camera later.
    if (!threeD_) camera_->orthographicSize = faceSize_;
}

void ModelViewer::Show3D(bool shown) {
    // Without a loaded model the viewer stays on the face, whatever was asked for.
    threeD_ = shown && loaded_;
    if (voxel_) {
        voxel_->ShowTransparentVoxel(threeD_);
        if (voxel_->runTimePaintingFaceVoxel) voxel_->runTimePaintingFaceVoxel->SetActive(!threeD_);
    }
    camera_->orthographic = !threeD_;
    if (threeD_) {
        // The angle is set before FitDistance, which reads it from the camera.
        camera_->fieldOfView = 35;
        if (!orbitZoomed_) distance_ = FitDistance();
        PlaceOrbitCamera();
    } else {
        camera_->node()->SetPosition(facePosition_);
        camera_->node()->SetRotation(engine::Quat::Identity());
        camera_->orthographicSize = faceSize_;
    }
}

void ModelViewer::SetLook(Look look) {
    look_ = look;
    ApplyLook();
}

// Colours every cell afresh from the palette, so looks do not build on each other: leaving Grey
// brings the true colours back. Numbered and Painted use the same colours and differ only in the
// painted state set at the end.
void ModelViewer::ApplyLook() {
    if (!loaded_) return;
    std::vector<VoxelPos> cells;
    ForEachCell([&](int x, int y, VoxelBlock& block) {
        VoxelPos pos{x, y, 0};
        cells.push_back(pos);
        engine::Color colour = (*voxel_->custom_palette)[block.colorIndex];
        voxel_->ChangeBlockColor(pos, look_ == Look::Grey ? Grey(colour) : colour);
        // Alpha 1 marks a cell as not painted, which shows its number.
        PaintedChunk* chunk = voxel_->GetPaintedChunk(block.subMeshIndex);
        // The cell's four vertices follow one another from vertBeginIndex, and 255 is alpha 1 as a
        // byte. Writing it on every call makes cells painted by an earlier look show their numbers
        // again.
        if (chunk && chunk->colors)
            for (int k = 0; k < 4; ++k)
                (*chunk->colors)[size_t(block.vertBeginIndex + k)].a = 255;
    });
    // This has to follow the loop, which has just marked every cell as not painted; the colours
    // are submitted after both.
    if (look_ == Look::Painted) voxel_->PaintedMultiBlocks(cells);
    voxel_->SubmitPaintedChunkColors();
}

void ModelViewer::PlaceOrbitCamera() {
    engine::Quat rotation = engine::Quat::Euler(pitch_, yaw_, 0);
    Vec3 target = box_ ? box_->TransformPoint(centre()) : Vec3{};
    // The camera stands distance_ back from the model's centre along its own line of sight, so the
    // centre stays in the middle of the view at any angle.
    camera_->node()->SetPosition(target - rotation * Vec3::Forward() * distance_);
    camera_->node()->SetRotation(rotation);
}

void ModelViewer::Update() {
    engine::Input& input = engine::Input::Of(engine::Engine::Current());
    if (input.GetKeyDown(engine::KeyCode::Escape)) {
        engine::Engine::Current().Quit();
        return;
    }
    // Done before the views read their input, so that a drag or zoom in this frame works with the
    // new window size.
    RefitOnResize();
    if (input.GetKeyDown(engine::KeyCode::Tab) || input.GetKeyDown(engine::KeyCode::Space)) Show3D(!threeD_);
    // G and P each switch between their own look and Numbered; pressing G while Painted goes
    // straight to Grey.
    if (input.GetKeyDown(engine::KeyCode::G)) SetLook(look_ == Look::Grey ? Look::Numbered : Look::Grey);
    if (input.GetKeyDown(engine::KeyCode::P))
        SetLook(look_ == Look::Painted ? Look::Numbered : Look::Painted);
    if (threeD_)
        UpdateOrbit();
    else
        UpdateFace();
}

void ModelViewer::UpdateFace() {
    engine::Input& input = engine::Input::Of(engine::Engine::Current());
    const engine::Screen& screen = engine::Screen::Of(engine::Engine::Current());
    // orthographicSize is half the visible height: at size 10 in a window 1000 pixels high, one
    // pixel is 20 / 1000 = 0.02 units, and a drag of 50 pixels moves the view by 1.
    float unitsPerPixel = 2.0f * camera_->orthographicSize / float(std::max(1, screen.height));
    float zoom = 1;
    Vec2 zoomAt = input.mousePosition();
    if (float wheel = input.mouseScrollDelta().y; wheel != 0) zoom = std::pow(kZoomStep, wheel);
    if (input.touchCount() >= 2) {
        engine::Touch a = input.GetTouch(0), b = input.GetTouch(1);
        float d = Vec2::Distance(a.position, b.position);
        // A finger that has just landed has no earlier distance to compare with. Once both are
        // down, spreading them from 100 to 125 pixels gives 0.8, which shrinks the visible area
        // and so zooms in; this replaces any wheel zoom of the frame.
        if (a.phase != engine::TouchPhase::Began && b.phase != engine::TouchPhase::Began && lastPinch_ > 1 &&
            d > 1)
            zoom = lastPinch_ / d;
        lastPinch_ = d;
        zoomAt = (a.position + b.position) * 0.5f;
    } else {
        // Forgotten once fewer than two fingers are down, so the next pinch does not start from an
        // old distance.
        lastPinch_ = 0;
        if (input.touchCount() == 1) {
            engine::Touch t = input.GetTouch(0);
            Vec2 d = t.deltaPosition * unitsPerPixel;
            // The camera moves against the finger, which makes the model follow it.
            facePosition_ -= Vec3{d.x, d.y, 0};
            if (d.x != 0 || d.y != 0) faceMoved_ = true;
        }
    }
    if (zoom != 1) {
        // Keep the point under the pointer where it is.
        Vec3 before = camera_->ScreenToWorldPoint({zoomAt.x, zoomAt.y, 10});
        faceSize_ =
            std::clamp(faceSize_ * zoom, 1.5f, std::max(8.0f, float(std::max(sizeX_, sizeY_))) * 1.5f);
        camera_->orthographicSize = faceSize_;
        Vec3 after = camera_->ScreenToWorldPoint({zoomAt.x, zoomAt.y, 10});
        facePosition_ += Vec3{before.x - after.x, before.y - after.y, 0};
        faceMoved_ = true;
    }
    camera_->node()->SetPosition(facePosition_);
    camera_->orthographicSize = faceSize_;
    UpdateNumberAlpha();
}

void ModelViewer::UpdateNumberAlpha() {
    if (!voxel_) return;
    // Numbers fade in as cells grow past about a dozen pixels, where they become readable.
    const engine::Screen& screen = engine::Screen::Of(engine::Engine::Current());
    // A cell is one unit wide. With 1000 pixels and faceSize_ 40 it covers 12.5 pixels, giving an
    // alpha of 3.5 / 8 = 0.44; numbers are gone at 9 pixels and full at 17.
    float cellPixels = float(screen.height) / (2.0f * std::max(0.01f, faceSize_));
    voxel_->ChangePaintedNumberAlpha(std::clamp((cellPixels - 9.0f) / 8.0f, 0.0f, 1.0f));
}

void ModelViewer::UpdateOrbit() {
    engine::Input& input = engine::Input::Of(engine::Engine::Current());
    float zoom = 1;
    if (float wheel = input.mouseScrollDelta().y; wheel != 0) zoom = std::pow(kZoomStep, wheel);
    // A pinch takes the place of the wheel. PinchFactor gives 1 when nothing is pinched, and only
    // then can a single finger turn the model.
    if (float pinch = PinchFactor(input); pinch != 1) {
        zoom = pinch;
    } else if (input.touchCount() == 1) {
        Vec2 d = input.GetTouch(0).deltaPosition;
        yaw_ += d.x * kOrbitDegreesPerPixel;
        // Stopping at 80 degrees keeps the camera from tipping over the top or bottom of the
        // model.
        pitch_ = std::clamp(pitch_ - d.y * kOrbitDegreesPerPixel, -80.0f, 80.0f);
    }
    if (zoom != 1) {
        float longest = float(std::max({sizeX_, sizeY_, sizeZ_, 4}));
        // For a longest side of 40 the distance runs from 32 to at least 320, or to twice the
        // fitted distance if that is more. Counting the side as at least 4 keeps the range usable
        // for tiny models.
        distance_ = std::clamp(distance_ * zoom, longest * 0.8f, std::max(longest * 8.0f, FitDistance() * 2));
        orbitZoomed_ = true;
    }
    PlaceOrbitCamera();
}

// Returns how much the distance between two fingers shrank since the last call, or 1 without a
// running pinch. It stores the new distance each time, so it must be called once per orbit frame,
// also when no finger is down, which clears it. UpdateFace keeps its pinch in the same lastPinch_.
float ModelViewer::PinchFactor(const engine::Input& input) {
    if (input.touchCount() < 2) {
        lastPinch_ = 0;
        return 1;
    }
    engine::Touch a = input.GetTouch(0), b = input.GetTouch(1);
    float d = Vec2::Distance(a.position, b.position);
    // Distances of 1 pixel or less are left out here and below, as dividing by them would make the
    // zoom jump.
    bool going =
        a.phase != engine::TouchPhase::Began && b.phase != engine::TouchPhase::Began && lastPinch_ > 1;
    float factor = going && d > 1 ? lastPinch_ / d : 1.0f;
    lastPinch_ = d;
    return factor;
}
