/*
 * Hub events and direct calls from the game end here as calls on the shared VoxelController, while
 * this side keeps only the loaded model table and the last cell addressed. Game_Start has to
 * succeed before LoadModle does anything, because loading returns at once while the table is
 * empty. Visibility changes all pass through ShowLevel, which reduces a level to shown or hidden.
 * Number painting works in a batch: it edits copies of the sub-mesh UVs, then submits each touched
 * sub-mesh once.
 */
#include "voxel/VoxelManager.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "game/GameRespons.h"

using engine::Log;
using engine::Vec3;

// Each handler captures a raw `this` and is registered with `this` as its owner. OnDestroy removes
// by that owner, so an event added here needs a matching RemoveOwner there, or the hub would keep
// a callback into a destroyed object.
void VoxelManager::RegisterEvent() {
    GameRespons::LoadModle.Add([this](const std::string& name, int level) { LoadModle(name, level); }, this);
    GameRespons::Game_Start.Add([this] { Game_Start(); }, this);
    GameRespons::SceneFlash.Add([this](int level) { SceneFlash(level); }, this);
    GameRespons::GetCenterPoint.Add(
        [this](Vec3 p, engine::Node* parent, engine::Node* box) { GetCenterPoint(p, parent, box); }, this);
    GameRespons::Btn_Return.Add([this](int target) { Btn_Return(target); }, this);
    GameRespons::GameFinish_ForMesh.Add([this] { GameFinish(); }, this);
    GameRespons::Animation_ColoringOver.Add([this](int level) { Animation_ColoringOver(level); }, this);
    GameRespons::Replay.Add([this] { Replay(); }, this);
    GameRespons::Animation_StarPlay.Add([this] { Animation_StarPlay(); }, this);
    GameRespons::OnNumberAlpha.Add([this](float alpha) { OnNumberAlpha(alpha); }, this);
}

void VoxelManager::OnDestroy() {
    ComponentSingleton<VoxelManager>::OnDestroy();
    GameRespons::LoadModle.RemoveOwner(this);
    GameRespons::Game_Start.RemoveOwner(this);
    GameRespons::SceneFlash.RemoveOwner(this);
    GameRespons::GetCenterPoint.RemoveOwner(this);
    GameRespons::Btn_Return.RemoveOwner(this);
    GameRespons::GameFinish_ForMesh.RemoveOwner(this);
    GameRespons::Animation_ColoringOver.RemoveOwner(this);
    GameRespons::Replay.RemoveOwner(this);
    GameRespons::Animation_StarPlay.RemoveOwner(this);
    GameRespons::OnNumberAlpha.RemoveOwner(this);
}

void VoxelManager::Game_Start() {
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    if (!resources) {
        Log::Error("VoxelManager: no resources to load \"VoxelAsset\" from");
        return;
    }
    // When the table cannot be loaded, m_VoxelAssets keeps its earlier value; on a first start
    // that is empty, and LoadModle then does nothing.
    if (std::optional<nlohmann::json> table = resources->LoadJson("VoxelAsset"))
        m_VoxelAssets = VoxelAssets::FromJson(
            *table, [resources](const std::string& path) { return resources->LoadBytes(path); });
    // Component registration comes before the template is instantiated.
    RegisterVoxelComponents();
    resources->Instantiate("CoustomVoxel", node());
    if (m_VoxelAssets) m_VoxelAssets->InitDict();
}

void VoxelManager::LoadModle(const std::string& name, int level) {
    if (!m_VoxelAssets) return;
    const VoxelBytes* bytes = m_VoxelAssets->GetFile(name);
    if (!bytes) Log::Error("voxelBytes read null");
    std::string error;
    // A failed parse returns before ShowLevel, so this handler leaves the visibility and the
    // number alpha as they were.
    if (!VoxelController::Instance()->ParseExternal(bytes, &error)) {
        Log::Error(fmt::format("voxel model \"{}\" cannot be read: {}", name, error));
        return;
    }
    if (level <= 255) {
        ShowLevel(-1);
    } else {
        ShowLevel(256);
        ChangeNumberAlpha(0);
    }
}

// The level is lowered by one before the 256 test: 256 becomes 255 and hides the 3D model, 257
// becomes 256 and shows it.
void VoxelManager::SceneFlash(int level) {
    ShowLevel(level - 1);
}

void VoxelManager::GetCenterPoint(Vec3 position, engine::Node* boxParent, engine::Node* box) {
    VoxelController::Instance()->AdjustPos(position, boxParent, box);
}

void VoxelManager::Btn_Return(int /*target*/) {
    ShowLevel(-1);
    VoxelController::Instance()->ClearRunTimeVoxel();
}

void VoxelManager::GameFinish() {
    ShowLevel(256);
}

void VoxelManager::Animation_ColoringOver(int /*level*/) {
    ShowLevel(256);
}

void VoxelManager::Replay() {}

void VoxelManager::Animation_StarPlay() {
    ShowLevel(-1);
}

void VoxelManager::OnNumberAlpha(float alpha) {
    ChangeNumberAlpha(alpha);
}

// Only the threshold counts, so -1 and 255 have the same effect.
void VoxelManager::ShowLevel(int level) {
    VoxelController::Instance()->ShowTransparentVoxel(level >= 256);
}

void VoxelManager::ChangeNumberAlpha(float alpha) {
    VoxelController::Instance()->ChangePaintedNumberAlpha(std::clamp(alpha, 0.0f, 1.0f));
}

// Uses InstanceNotAutoCreate, unlike the other methods, and returns null when there is no
// controller; callers must check the result.
engine::Node* VoxelManager::GetRuntimeVoxelTrans() const {
    VoxelController* c = VoxelController::InstanceNotAutoCreate();
    return c ? c->runTimeVoxel : nullptr;
}

void VoxelManager::PaintNumbers(const std::vector<NumberedCell>& cells) {
    VoxelController* controller = VoxelController::Instance();
    std::map<int, std::vector<engine::Vec2>> uvsBySubMesh;
    for (const NumberedCell& cell : cells) {
        VoxelBlock* block = controller->GetPaintedBlock(CellOf(cell.pos));
        if (!block) continue;
        // The first cell of a sub-mesh copies its UVs; later cells of that sub-mesh edit the same
        // copy, so their numbers accumulate.
        auto it = uvsBySubMesh.find(block->subMeshIndex);
        if (it == uvsBySubMesh.end()) {
            PaintedChunk* chunk = controller->GetPaintedChunk(block->subMeshIndex);
            if (!chunk || !chunk->uv) continue;
            it = uvsBySubMesh.emplace(block->subMeshIndex, *chunk->uv).first;
        }
        // A number text that is not a whole number shows as 0, with one error line.
        int number = 0;
        auto [end, ec] = std::from_chars(cell.number.data(), cell.number.data() + cell.number.size(), number);
        // Both tests are needed: "12a" parses as 12 without an error code but stops before the
        // end, so it is reset to 0. Empty text, a leading space or an overflow sets the error
        // code. "-3" passes as -3.
        if (ec != std::errc() || end != cell.number.data() + cell.number.size()) {
            Log::Error(fmt::format("cell number \"{}\" is not a number", cell.number));
            number = 0;
        }
        controller->PaintedNumberByBlock(number, block, it->second);
    }
    for (auto& [subMesh, uvs] : uvsBySubMesh) {
        // No null test is needed here, since a sub-mesh enters the map only after its chunk was
        // found above.
        PaintedChunk* chunk = controller->GetPaintedChunk(subMesh);
        chunk->uv = std::move(uvs);
        chunk->SubmitUV();
    }
}

// CellOf also stores the cell in blockLocatePos, so this call and the two below overwrite it. A
// position of (3.9, 2.2, 7) addresses cell (3, 2, 0).
void VoxelManager::ShowBlock(Vec3 position, bool shown) {
    VoxelController::Instance()->ShowBlock(CellOf(position), shown);
}

void VoxelManager::PaintedBlock(Vec3 position) {
    VoxelController::Instance()->PaintedBlock(CellOf(position));
}

void VoxelManager::ChangeBlockColor(Vec3 position, engine::Color color) {
    VoxelController::Instance()->ChangeBlockColor(CellOf(position), color);
}

void VoxelManager::SubmitPaintedChunkColors() {
    VoxelController::Instance()->SubmitPaintedChunkColors();
}

void VoxelManager::SubmitPaintedChunkBlockAlpha() {
    VoxelController::Instance()->SubmitPaintedChunkUV2();
}
