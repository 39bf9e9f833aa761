#include "scenery/CameraMove_CreateScenery.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "game/GameRespons.h"

void CameraMove_CreateScenery::Awake() {
    GameRespons::Update_Creat.Add([this] { Update_CreatScene(); }, this);
    GameRespons::Onint_Create_Move.Add([this] { Onint(); }, this);
    GameRespons::Return_Create.Add([this](int i) { Return_Menu_Create(i); }, this);
}

void CameraMove_CreateScenery::OnDestroy() {
    Stop();
    GameRespons::Update_Creat.RemoveOwner(this);
    GameRespons::Onint_Create_Move.RemoveOwner(this);
    GameRespons::Return_Create.RemoveOwner(this);
}

engine::Camera* CameraMove_CreateScenery::Cam() const {
    return camera ? camera->GetComponent<engine::Camera>() : nullptr;
}

void CameraMove_CreateScenery::Onint() {
    mX = 0;
    speed_ = engine::Vec3::Zero();
    if (camera && node()) camera->LookAt(node()->position());
    Double = false;
    CanPlay = false;
}

void CameraMove_CreateScenery::Return_Menu_Create(int) {}
void CameraMove_CreateScenery::Update_CreatScene() {}

void CameraMove_CreateScenery::MoveToModeltra(engine::Vec3, std::function<void()> endfuc,
                                              std::function<void()> startfuc) {
    if (startfuc) startfuc();
    if (endfuc) endfuc();
}

void CameraMove_CreateScenery::Stop() {
    rigTween_.Kill();
    cameraTween_.Kill();
}

bool CameraMove_CreateScenery::IsPointerOverUIObject(engine::Vec2) const {
    return false;
}
