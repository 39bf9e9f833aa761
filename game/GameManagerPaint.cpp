// GameManager: painting by number — the touch handling of each frame, a paint at a screen point,
// and the recolouring of the unpainted cells when the selection or the zoom changes.
#include <charconv>
#include <cmath>
#include <limits>

#include "camera/CameraMove.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "hub/GameRespons.h"
#include "sound/SoundManager.h"
#include "voxel/VoxelManager.h"

using engine::Vec2;
using engine::Vec3;

namespace {

int NumberOf(const std::string& text) {
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

engine::Color ToColor(engine::Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

} // namespace

void GameManager::Update() {
    engine::Input* input = engine::Engine::Current().Find<engine::Input>();
    if (!input || !boxs) return;
    const Vec2 mouse = input->mousePosition();
    const Vec3 pointer(mouse.x, mouse.y, 0);
    const bool oneTouch = input->touchCount() <= 1;
    if (input->GetMouseButtonDown(0) && oneTouch && !boom_effect) {
        PressPaint(pointer);
    } else if (ISblank && input->GetMouseButton(0) && oneTouch && !boom_effect) {
        DragPaint(pointer);
    }
    if (ISblank && input->GetMouseButtonUp(0)) {
        ISblank = false;
        isShotColor = false;
        dis = point2 = Vec3();
    }
}

void GameManager::PressPaint(Vec3 point) {
    ISblank = ShotRetries(point);
    dis = point;
}

bool GameManager::ShotRetries(Vec3 point) {
    if (ShotColor(point)) return true;
    const float d = float(Colordistance);
    const Vec3 offsets[] = {{-d, 0, 0}, {d, 0, 0}, {0, d, 0}, {0, -d, 0}};
    for (Vec3 offset : offsets)
        if (ShotColor(point + offset)) return true;
    return false;
}

void GameManager::DragPaint(Vec3 point) {
    point2 = point;
    dis2 = dis - point2;
    const float length = std::sqrt(dis2.x * dis2.x + dis2.y * dis2.y + dis2.z * dis2.z);
    const int n = DIS > 0 ? int(std::ceil(length / DIS)) : 0;
    for (int i = 0; i < n; ++i)
        ShotColor(dis + (point2 - dis) * (float(i) / float(n)));
    dis = point;
}

bool GameManager::IsTouchedUI() const {
    engine::Input* input = engine::Engine::Current().Find<engine::Input>();
    if (!input) return false;
    if (input->touchCount() > 0) return input->IsPointerOverUi(input->GetTouch(0).fingerId);
    return input->IsPointerOverUi();
}

GameManager::Pick GameManager::PickAlong(const engine::Ray& ray) {
    Pick pick;
    const engine::Ray unit{ray.origin, ray.direction.Normalized()};
    if (unit.direction.SqrLength() == 0) return pick;
    float nearest = std::numeric_limits<float>::infinity();
    if (boxs && boxs->activeInHierarchy() && !cellGrid_.empty()) {
        // The cells are whole-numbered in the space of "boxs"; the ray's parameter is the same in
        // both spaces, so the distance found there is the world's.
        const engine::Mat4 toLocal = boxs->WorldToLocal();
        const Vec3 o = toLocal.MultiplyPoint3x4(unit.origin), d = toLocal.MultiplyVector(unit.direction);
        if (std::isfinite(o.x + o.y + o.z + d.x + d.y + d.z)) {
            const CellGrid::Hit hit = cellGrid_.Pick(o, d, nearest, [this](uint32_t i) {
                const SceneBox& box = boxStore_[i];
                return box.shown && box.pickable;
            });
            if (hit.cell >= 0) {
                pick.cell = &boxStore_[size_t(hit.cell)];
                pick.distance = nearest = hit.distance;
            }
        }
    }
    // Anything else in the scene with a collider still stands in the way of the cells behind it.
    if (engine::Physics* physics = engine::Physics::Current()) {
        engine::RaycastHit hit;
        if (physics->Raycast(unit, &hit, nearest) && hit.distance < nearest) {
            pick = {};
            pick.other = true;
            pick.otherTag = hit.tag;
            pick.distance = hit.distance;
        }
    }
    return pick;
}

bool GameManager::ShotColor(Vec3 point) {
    engine::Engine& run = engine::Engine::Current();
    engine::Input* input = run.Find<engine::Input>();
    if (input && input->touchCount() > 1) return true;
    if (IsTouchedUI()) {
        isShotColor = false;
        return true;
    }
    engine::Camera* camera = cameraMove ? cameraMove->MainCamera : engine::Camera::main();
    const Pick hit = camera ? PickAlong(camera->ScreenPointToRay({point.x, point.y})) : Pick{};
    const bool hitBox = hit.OnBox();
    const float zoom = cameraMove ? cameraMove->Cameraoptical() : 0;
    if (!hitBox || !(zoom > SoBolck) || !FlashSceneing) {
        isShotColor = false;
        return false;
    }
    // Only the presented level's laid-out cells answer a tap; anything else keeps the last one.
    if (hit.cell && hit.cell->laidOut)
        sceneBox = hit.cell;
    else
        engine::Log::Error("有空的ID");
    SceneBox* box = sceneBox;
    if (!box || box->IsColouring == 1 || (box->number != CurrentNumber && !UseBooming)) {
        isShotColor = false;
        return false;
    }

    if (IsUseBoom) num = CurrentNumber;
    if (UseBooming) CurrentNumber = box->number;
    curentState = CurentState::GamingState;
    if (UsePaintbucketing) {
        if (IsUseBoom) {
            Boom(CellPosition(*box));
            isShotColor = false;
            return true;
        }
        if (IsUsePainBucket) {
            GetAllNumber(CurrentNumber);
            isShotColor = false;
            if (SoundManager* sound = SoundManager::InstanceNotAutoCreate()) sound->PlaySound2D("paint");
            return true;
        }
        if (!UseBooming) {
            if (SoundManager* sound = SoundManager::InstanceNotAutoCreate()) sound->PlaySound2D("color");
            if (ABStep && stepnum <= 0) {
                GameRespons::ShowPopStepAD.Raise();
                return true;
            }
            stepnum -= 1;
            GameRespons::UpdatenumberUI.Raise(stepnum);
        }
        CurrentCount += 1;
        VoxelManager* voxels = VoxelManager::Instance();
        voxels->PaintedBlock(box->pos);
        voxels->SubmitPaintedChunkColors();
        GameRespons::ShotColor.Raise(NumberOf(CurrentNumber), CurrentCount == CurrentScene, UseBooming);
        box->IsColouring = 1;
        colorend += 1;
        GameRespons::ShowAllPro.Raise(GetPro());
        RecordPoint(box->id);
        NotePainted(box->number);
        if (CurrentCount == CurrentScene) NextScene();
    }
    isShotColor = true;
    return true;
}

void GameManager::ShowCurrentColorforSelect() {
    if (SceneBoxs.empty()) return;
    const float t = engine::Clamp01(cameraMove ? cameraMove->Cameraoptical() : 0);
    // Numbers come in whole, at the zoom from which a tap paints: a half-faded number is too faint
    // to read on the lighter greys, and one hidden where taps count would leave cells unreadable.
    GameRespons::OnNumberAlpha.Raise(t > SoBolck ? 1.0f : 0.0f);
    VoxelManager* voxels = VoxelManager::Instance();
    const engine::Color highlight = ToColor(color);
    // Neighbouring cells mostly share a colour: the fade is worked out again only when the grey
    // changes from one box to the next.
    float lastGrey = -1;
    engine::Color fill;
    const std::optional<CellNumber> current = CellNumber::Of(CurrentNumber);
    for (SceneBox* box : SceneBoxs) {
        if (box->IsColouring == 1) continue;
        if (box->number != current) {
            if (box->colorGary != lastGrey) {
                lastGrey = box->colorGary;
                const float grey = lastGrey + (1 - lastGrey) * t;
                const auto g = uint8_t(std::lround(grey * 255));
                NullColor = engine::Color32{g, g, g, 255};
                fill = ToColor(NullColor);
            }
            voxels->ChangeBlockColor(box->pos, fill);
        } else {
            box->pickable = true;
            voxels->ChangeBlockColor(box->pos, highlight);
        }
    }
    voxels->SubmitPaintedChunkColors();
}

void GameManager::RecordPoint(int32_t id) {
    ids.push_back(id);
}
