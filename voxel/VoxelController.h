// VoxelController: the loaded model and everything drawn from it — the 3D voxel mesh and the
// numbered painting face of its front.
//
// A load parses the file bytes, builds the painting grid (the frontmost block of every column,
// the same records as the model grid), the 3D model under "RunTimeVoxel" and the painting face
// under "RunTimePaintingFaceVoxel". AdjustPos hangs both under the colouring game's box node;
// ClearRunTimeVoxel removes them. Per-cell edits of the painting face change its chunks' arrays
// and reach the screen only when submitted. The controller does no per-frame work.
//
// The 3D model is seen only after the finish (or at once for a model opened complete), so the
// load makes its root node and leaves its meshes to a worker (ModelMeshBuild) that begins when
// PrepareModelMesh says the model will soon be wanted: an open model being coloured does not hold
// them. The sub-mesh nodes of `runTimeTransParent` appear when the worker is done (the next
// frame's start) or when the model is first wanted, whichever comes first: FinishModelMesh, which
// ShowTransparentVoxel(true) runs, waits for the worker or builds right there. A run without
// workers builds them at the load. A model cleared before its meshes came
// cancels their build. Mesh arrays of a cleared model are kept for the next load up to
// kKeptMeshBytes each for the model and the painting face, and let go beyond that.
//
// It sits on the template "CoustomVoxel", whose fields (registered as "VoxelController") are:
//   "voxelMat", "voxelTransparentMat"  material resource paths (painting face, 3D model)
//   "CalculateAO", "DebugAO"           booleans
//   "AO_COLOR"                         colour, "AOStrength" number
//   "ShaderName"                       text, "Game/CustomVoxel" by default
// Missing materials fall back to plain ones of ShaderName, with an error line for the painting
// face's (a plain material draws no numbers) and a warning for the 3D model's. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ComponentSingleton.h"
#include "engine/render/Material.h"
#include "voxel/ModelMeshBuild.h"
#include "voxel/PaintedChunk.h"
#include "voxel/VoxelHelper.h"
#include "voxel/VoxelParse.h"

class VoxelController : public ComponentSingleton<VoxelController> {
public:
    VoxelController();

    // Settings made on the template.
    engine::MaterialPtr voxelMat;
    engine::MaterialPtr voxelTransparentMat;
    bool CalculateAO = false;
    bool DebugAO = false;
    engine::Color AO_COLOR{0, 0, 0, 1};
    float AOStrength = 0.3f;
    std::string ShaderName;

    // State.
    std::unique_ptr<VoxelParse> voxelParse;
    engine::MaterialPtr runtimePaintedVoxelMat;
    engine::MaterialPtr runtimeTransparentVoxelMat;
    VoxelGridPtr allBlocks;
    VoxelPalettePtr custom_palette;
    int sizeX = 0, sizeY = 0, sizeZ = 0;
    engine::Vec3 boxCenterPos;
    engine::Node* runTimeVoxel = nullptr;
    std::vector<engine::Node*> runTimeTransParent;
    VoxelGridPtr paintingBlocks;
    std::map<int, std::unique_ptr<PaintedChunk>> paintingChunkDict;
    engine::Node* runTimePaintingFaceVoxel = nullptr;
    std::vector<VoxelPos> paintedListPos;

    void Init();
    // Loads a model from its file bytes (none: rebuild from the previous grid). Returns false, with
    // the reason in `error`, when the file cannot be read or shows more faces than
    // VoxelHelper::modelFaceBudget; nothing is built then. Running out of memory while building is
    // such a failure too (what was built goes), never an exception.
    // `modelWanted`: the 3D model is shown straight after (a finished model), so a worker begins
    // its meshes at once.
    bool ParseExternal(const VoxelBytes* voxelBytes, std::string* error = nullptr, bool modelWanted = false);
    void GenerateVoxelUnLimit(bool modelWanted = false);
    engine::Node* createVoxelMesh(int subMesh, const engine::MaterialPtr& material, engine::Node* parent);
    // Shows or hides the 3D model; showing it first finishes its meshes.
    void ShowTransparentVoxel(bool shown);
    // Has a worker build the 3D model's meshes, which will soon be wanted; nothing when they are
    // built or being built.
    void PrepareModelMesh();
    // Makes the 3D model's sub-mesh nodes now if their meshes are still being built (waiting for
    // the worker, or building here when none has begun). Nothing when there is nothing pending.
    void FinishModelMesh();
    bool ModelMeshPending() const { return modelBuild_ != nullptr; }

    // Mesh memory kept after a model is cleared, for each of the 3D model and the painting face.
    static constexpr size_t kKeptMeshBytes = size_t(8) << 20;
    // What is kept now for the next load.
    size_t KeptMeshBytes() const;
    // Places the 3D model and the painting face under the box node; the other arguments are unused.
    void AdjustPos(engine::Vec3 position, engine::Node* boxParent, engine::Node* box);
    void ClearRunTimeVoxel();

    // Painting face.
    void ParsePaintingFace(FaceType face);
    void GeneratePaintingFaceVoxel();
    PaintedChunk* GetPaintedChunk(int subMesh) const;
    VoxelBlock* GetPaintedBlock(VoxelPos position) const;
    void ChangePaintedNumberAlpha(float alpha);
    void ChangeBlockColor(VoxelPos position, engine::Color color);
    void PaintedNumberByBlock(int number, VoxelBlock* block, std::vector<engine::Vec2>& uvs);
    void ShowBlock(VoxelPos position, bool shown);
    void ShowMultiBlocks(const std::vector<VoxelPos>& positions, bool shown);
    void PaintedBlock(VoxelPos position);
    void PaintedMultiBlocks(const std::vector<VoxelPos>& positions);
    void SubmitPaintedChunkColors();
    void SubmitPaintedChunkUV2();
    void ClearPaintingMesh();
    // Forgets a root node that is being destroyed by someone else (the colouring game's box node
    // going with its children), so that nothing refers to it afterwards.
    void ForgetRoot(engine::Node* root);

protected:
    void OnInit() override { Init(); }
    void OnDestroy() override;

private:
    void CancelModelMesh();
    void AdoptModelMeshes(ModelMeshBuild::Meshes meshes);
    void RecyclePaintingChunk(size_t i, PaintedChunk& chunk);
    size_t PaintingListBytes() const;

    // Build lists of the painting face, kept between loads so that their memory is reused.
    VoxelPositionLists positions_;
    VoxelIndexLists indices_;
    VoxelColorLists colors_;
    VoxelUVLists uvs_;
    PaintingCellIndex paintingCells_;
    // The last colour ChangeBlockColor turned into RGBA8.
    engine::Color recolourIn_{-1, -1, -1, -1};
    engine::Color32 recolourOut_;
    // The 3D model's pending build, its storage between loads, and whether it is to be shown.
    std::shared_ptr<ModelMeshBuild> modelBuild_;
    VoxelModelStorage modelStorage_;
    bool modelShown_ = true;
};

// Sits on the controller's root nodes and tells the controller when one goes. Passive: no
// per-frame calls.
class VoxelRootWatch final : public engine::Component {
public:
    VoxelRootWatch() : Component(false) {}
    void OnDestroy() override;
};

// Registers the controller for templates ("VoxelController"); safe to repeat.
void RegisterVoxelComponents();
