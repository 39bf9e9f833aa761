/*
 * Connects the game's hub events to the one VoxelController, which holds the models and does the
 * mesh work. Game_Start loads the model table and instantiates the template, and only after that
 * do the handlers reach the controller, through ControllerFor. LoadModle looks a model up in the
 * table, has the controller parse it and then picks the view; a failure leaves its reason in
 * loadError_. Most other methods translate a level, alpha or position and forward it, while
 * PaintNumbers batches its writes per painted chunk.
 */
#include "voxel/VoxelManager.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "hub/GameRespons.h"

using engine::Log;
using engine::Vec3;

// The handlers capture a raw `this`, so each one is registered with `this` as its owner. An event
// added here needs its RemoveOwner in OnDestroy, or the hub could call into a destroyed manager.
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
    // Set before anything can fail: even without resources, later calls get past ControllerFor and
    // obtain a controller.
    started_ = true;
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    if (!resources) {
        Log::Error("VoxelManager: no resources to load \"VoxelAsset\" from");
        return;
    }
    // The player's files are appended to the table's own array before parsing, so both kinds are
    // looked up alike. substr(7) drops "Voxels/": "Voxels/cat" gets the name "cat" and keeps its
    // full path as the file.
    std::optional<nlohmann::json> table = resources->LoadJson("VoxelAsset");
    // The player's own models are served from the data folder under "Voxels/" + name.
    if (table && table->contains("voxelFiles") && (*table)["voxelFiles"].is_array())
        for (const std::string& path : resources->AddedFiles("Voxels"))
            (*table)["voxelFiles"].push_back({{"name", path.substr(7)}, {"file", path}});
    if (table)
        m_VoxelAssets = VoxelAssets::FromJson(
            *table, [resources](const std::string& path) { return resources->LoadBytes(path); });
    RegisterVoxelComponents();
    resources->Instantiate("CoustomVoxel", node());
    // The lookup that creates nothing is used here, since Instance() would make a controller and
    // hide that the template brought none.
    if (!VoxelController::InstanceNotAutoCreate())
        Log::Error("VoxelManager: \"CoustomVoxel\" brought no VoxelController; a plain one is made");
    if (m_VoxelAssets) m_VoxelAssets->InitDict();
}

// Gate for every call that needs the controller; `what` only names the caller in the log. Null
// means "not started", and callers then do nothing.
VoxelController* VoxelManager::ControllerFor(std::string_view what) {
    // Before Game_Start the template's controller does not exist yet; making a plain one now would
    // keep the template's from ever being adopted.
    if (!started_) {
        Log::Error(fmt::format("VoxelManager: {} before Game_Start is ignored", what));
        return nullptr;
    }
    return VoxelController::Instance();
}

void VoxelManager::LoadModle(const std::string& name, int level) {
    VoxelController* controller = ControllerFor("LoadModle");
    if (!controller) {
        loadError_ = fmt::format("model \"{}\" was asked for before the voxel engine started", name);
        return;
    }
    if (!m_VoxelAssets) {
        loadError_ = fmt::format("model \"{}\": the model table \"VoxelAsset\" did not load", name);
        Log::Error("VoxelManager: " + loadError_);
        return;
    }
    const VoxelBytes* bytes = m_VoxelAssets->GetFile(name);
    if (!bytes) {
        Log::Error("voxelBytes read null");
        // A null result has two causes: the table names the model but its file was not found, or
        // the table has no such model. missingFiles tells them apart for the message.
        auto missing = m_VoxelAssets->missingFiles.find(name);
        loadError_ = missing != m_VoxelAssets->missingFiles.end()
                         ? fmt::format("model \"{}\": its file \"{}\" is missing", name, missing->second)
                         : fmt::format("no model \"{}\" in the model table", name);
        // Rebuilding the last model instead would show a different model under this one's name.
        return;
    }
    std::string error;
    // On a parse failure the method returns before ShowLevel, so the view is not switched and
    // loadError_ keeps the reason.
    if (!controller->ParseExternal(bytes, &error, level > 255)) {
        loadError_ = fmt::format("voxel model \"{}\" cannot be read: {}", name, error);
        Log::Error(loadError_);
        return;
    }
    loadError_.clear();
    // Level 255 and below gives the normal view; 256 and above gives the transparent one with the
    // painted numbers faded out.
    if (level <= 255) {
        ShowLevel(-1);
    } else {
        ShowLevel(256);
        ChangeNumberAlpha(0);
    }
}

void VoxelManager::SceneFlash(int level) {
    // The level is lowered by one before the 256 test in ShowLevel: 256 becomes 255 and stays
    // normal, 257 becomes 256 and turns transparent. Checking the controller here first puts the
    // event's name in the log.
    if (ControllerFor("SceneFlash")) ShowLevel(level - 1);
}

void VoxelManager::GetCenterPoint(Vec3 position, engine::Node* boxParent, engine::Node* box) {
    if (VoxelController* c = ControllerFor("GetCenterPoint")) c->AdjustPos(position, boxParent, box);
}

void VoxelManager::Btn_Return(int /*target*/) {
    VoxelController* c = ControllerFor("Btn_Return");
    if (!c) return;
    ShowLevel(-1);
    c->ClearRunTimeVoxel();
}

void VoxelManager::GameFinish() {
    if (ControllerFor("GameFinish_ForMesh")) ShowLevel(256);
}

void VoxelManager::Animation_ColoringOver(int /*level*/) {
    if (ControllerFor("Animation_ColoringOver")) ShowLevel(256);
}

void VoxelManager::Replay() {}

void VoxelManager::Animation_StarPlay() {
    if (ControllerFor("Animation_StarPlay")) ShowLevel(-1);
}

void VoxelManager::OnNumberAlpha(float alpha) {
    if (ControllerFor("OnNumberAlpha")) ChangeNumberAlpha(alpha);
}

// Only the comparison with 256 counts: -1 and 255 have the same effect.
void VoxelManager::ShowLevel(int level) {
    if (VoxelController* c = ControllerFor("ShowLevel")) c->ShowTransparentVoxel(level >= 256);
}

void VoxelManager::PrepareModel() {
    if (VoxelController* c = ControllerFor("PrepareModel")) c->PrepareModelMesh();
}

void VoxelManager::ChangeNumberAlpha(float alpha) {
    if (VoxelController* c = ControllerFor("ChangeNumberAlpha"))
        c->ChangePaintedNumberAlpha(std::clamp(alpha, 0.0f, 1.0f));
}

engine::Node* VoxelManager::GetRuntimeVoxelTrans() const {
    // Asking for the node neither creates a controller nor logs, so this may be called before
    // Game_Start and then gives null.
    VoxelController* c = VoxelController::InstanceNotAutoCreate();
    return c ? c->runTimeVoxel : nullptr;
}

void VoxelManager::PaintNumbers(const std::vector<NumberedCell>& cells) {
    VoxelController* controller = ControllerFor("CaculatePaintedNumber");
    if (!controller) return;
    // The chunks' number arrays are written in place and each chunk met submits once at the end.
    // Cells come row by row, so the chunk rarely changes from one cell to the next.
    std::vector<std::pair<int, PaintedChunk*>> touched;
    int lastSubMesh = 0;
    PaintedChunk* chunk = nullptr;
    // Tells "no chunk looked up yet" from sub-mesh 0. Without it, a first block in sub-mesh 0
    // would match lastSubMesh and be skipped with a null chunk.
    bool looked = false;
    for (const NumberedCell& cell : cells) {
        VoxelBlock* block = controller->GetPaintedBlock(CellOf(cell.pos));
        if (!block) continue;
        if (!looked || block->subMeshIndex != lastSubMesh) {
            looked = true;
            lastSubMesh = block->subMeshIndex;
            chunk = controller->GetPaintedChunk(lastSubMesh);
            // A chunk without a number array counts as none; its cells are skipped and it is not
            // submitted.
            if (chunk && !chunk->uv) chunk = nullptr;
            // Cells may come back to an earlier chunk: sub-meshes 0, 1, 0 leave two entries, so
            // each is submitted once.
            if (chunk &&
                std::find(touched.begin(), touched.end(), std::pair{lastSubMesh, chunk}) == touched.end())
                touched.emplace_back(lastSubMesh, chunk);
        }
        if (!chunk) continue;
        // A number text that is not a whole number shows as 0, with one error line.
        int number = cell.value;
        if (!cell.hasValue) {
            const char* last = cell.number.data() + cell.number.size();
            auto [end, ec] = std::from_chars(cell.number.data(), last, number);
            // The whole text must be consumed: "12" gives 12, while "12a", "", " 5" and a value
            // too large for int give 0. The reset is needed because from_chars has already stored
            // 12 for "12a".
            if (ec != std::errc() || end != last) {
                Log::Error(fmt::format("cell number \"{}\" is not a number", cell.number));
                number = 0;
            }
        }
        controller->PaintedNumberByBlock(number, block, *chunk->uv);
    }
    // Pairs compare by sub-mesh index first, so chunks are submitted in ascending order whatever
    // order the cells came in.
    std::sort(touched.begin(), touched.end());
    for (auto& [subMesh, met] : touched)
        met->SubmitUV();
}

void VoxelManager::ShowBlock(Vec3 position, bool shown) {
    if (VoxelController* c = ControllerFor("ShowBlock")) c->ShowBlock(CellOf(position), shown);
}

void VoxelManager::PaintedBlock(Vec3 position) {
    if (VoxelController* c = ControllerFor("PaintedBlock")) c->PaintedBlock(CellOf(position));
}

void VoxelManager::ChangeBlockColor(Vec3 position, engine::Color color) {
    if (VoxelController* c = ControllerFor("ChangeBlockColor")) c->ChangeBlockColor(CellOf(position), color);
}

void VoxelManager::SubmitPaintedChunkColors() {
    if (VoxelController* c = ControllerFor("SubmitPaintedChunkColors")) c->SubmitPaintedChunkColors();
}

void VoxelManager::SubmitPaintedChunkBlockAlpha() {
    if (VoxelController* c = ControllerFor("SubmitPaintedChunkBlockAlpha")) c->SubmitPaintedChunkUV2();
}

// The reference is to the member, which the next LoadModle may overwrite; copy the text to keep
// it. It is empty after a successful load.
const std::string& VoxelManager::LoadError() const {
    return loadError_;
}
