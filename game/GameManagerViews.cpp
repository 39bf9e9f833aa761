// GameManager: the controller's side of the camera's and the scenery builder's narrow interfaces.
#include "engine/core/Node.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "savedata/Records.h"

// Visits each non-null box in SceneBoxsDir with its world position, reading the matrix of boxs
// once before the loops. When boxs is null it returns without calling visit.
void GameManager::ForEachCell(const std::function<void(engine::Vec3)>& visit) const {
    if (!boxs) return;
    const engine::Mat4 toWorld = boxs->LocalToWorld();
    for (const auto& [level, boxes] : SceneBoxsDir)
        for (const SceneBox* box : boxes)
            if (box) visit(toWorld.MultiplyPoint3x4(box->pos));
}

bool GameManager::CellAlong(const engine::Ray& ray) {
    return PickAlong(ray).OnBox();
}

// A box's pos is local to boxs, so it is transformed here; with no such node the raw local
// position is returned.
engine::Vec3 GameManager::CellPosition(const SceneBox& box) const {
    return boxs ? boxs->TransformPoint(box.pos) : box.pos;
}

void GameManager::SetSpeeds(int replay, int flash) {
    ReSpeed = replay;
    FlashSpeed = flash;
}

int GameManager::Placements() {
    return GetuserDate().ALL_Deploy;
}

bool GameManager::AskRating() {
    return GameWindows::AskRating();
}
