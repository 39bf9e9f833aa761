#include "voxel/VoxelController.h"

#include <new>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/res/ComponentRegistry.h"

using engine::Log;
using engine::Node;
using engine::Vec3;

VoxelController::VoxelController()
    : ShaderName("Game/CustomVoxel"), custom_palette(std::make_shared<VoxelPalette>()) {}

void VoxelController::Init() {
    voxelParse = std::make_unique<VoxelParse>();
    // A plain material of ShaderName lights the 3D model well enough, but on the painting face it
    // draws neither numbers nor hidden cells, so only that one is an error.
    if (!voxelMat)
        Log::Error(fmt::format("VoxelController: no base material for the painting face (voxelMat); a plain "
                               "\"{}\" material draws it without numbers or hidden cells",
                               ShaderName));
    if (!voxelTransparentMat)
        Log::Warning(fmt::format("VoxelController: no base material for the 3D model (voxelTransparentMat); "
                                 "a plain \"{}\" is used",
                                 ShaderName));
    auto copyOf = [this](const engine::MaterialPtr& base) {
        return base ? std::make_shared<engine::Material>(*base)
                    : std::make_shared<engine::Material>(ShaderName);
    };
    runtimePaintedVoxelMat = copyOf(voxelMat);
    runtimePaintedVoxelMat->SetFloat("_ClipY", 256);
    runtimeTransparentVoxelMat = copyOf(voxelTransparentMat);
    runtimeTransparentVoxelMat->SetFloat("_ClipY", 0);
}

void VoxelController::OnDestroy() {
    ComponentSingleton<VoxelController>::OnDestroy();
    // The nodes go with the scene; the chunks only hold arrays and references to them.
    CancelModelMesh();
    paintingChunkDict.clear();
    runTimeTransParent.clear();
    runTimeVoxel = nullptr;
    runTimePaintingFaceVoxel = nullptr;
}

bool VoxelController::ParseExternal(const VoxelBytes* voxelBytes, std::string* error, bool modelWanted) {
    if (!voxelParse) return true;
    std::string failure;
    try {
        VoxelPalettePtr palette;
        VoxelGridPtr grid = voxelParse->ParseExternal(voxelBytes, palette, &failure);
        // Counted from the occupancy bits before any mesh memory is asked for.
        if (failure.empty()) failure = VoxelHelper::CheckFaceBudget(grid);
        if (failure.empty()) {
            allBlocks = grid;
            custom_palette = palette;
            sizeX = allBlocks ? allBlocks->GetLength(0) : 0;
            sizeY = allBlocks ? allBlocks->GetLength(1) : 0;
            sizeZ = allBlocks ? allBlocks->GetLength(2) : 0;
            ParsePaintingFace(FaceType::Front);
            GenerateVoxelUnLimit(modelWanted);
            GeneratePaintingFaceVoxel();
        }
    } catch (const std::bad_alloc&) {
        // The budget keeps real models far from this; a machine short of memory must still not
        // lose the game. What this load built so far goes.
        ClearRunTimeVoxel();
        failure = "out of memory while building the model";
    }
    if (error) *error = failure;
    return failure.empty();
}

void VoxelController::GenerateVoxelUnLimit(bool modelWanted) {
    // A model loaded over one whose meshes are still coming keeps that one whole, as a load
    // removes nothing.
    FinishModelMesh();
    boxCenterPos = Vec3(sizeX * 0.5f, sizeY * 0.5f, sizeZ * 0.5f);
    runTimeVoxel = engine::Engine::Current().scene().CreateNode("RunTimeVoxel");
    runTimeVoxel->AddComponent<VoxelRootWatch>();
    VoxelHelper::setDebugInfo(DebugAO, CalculateAO, AO_COLOR, AOStrength);
    modelShown_ = true;
    modelBuild_ = ModelMeshBuild::Prepare(allBlocks, custom_palette ? *custom_palette : VoxelPalette{},
                                          VoxelAO{CalculateAO, DebugAO, AO_COLOR, AOStrength},
                                          std::move(modelStorage_), [](ModelMeshBuild* build) {
                                              VoxelController* c = VoxelController::InstanceNotAutoCreate();
                                              if (c && c->modelBuild_.get() == build) c->FinishModelMesh();
                                          });
    modelStorage_ = {};
    // Meanwhile the painting face is built here.
    if (modelWanted) modelBuild_->Begin();
    // Built at once where the run has no workers; running out of memory then fails the load, as it
    // would without a worker. A worker's build that runs out only leaves the 3D model out.
    if (modelBuild_->finished()) {
        if (modelBuild_->outOfMemory()) throw std::bad_alloc();
        FinishModelMesh();
    }
}

void VoxelController::PrepareModelMesh() {
    if (modelBuild_) modelBuild_->Begin();
}

void VoxelController::FinishModelMesh() {
    if (!modelBuild_) return;
    std::shared_ptr<ModelMeshBuild> build = std::move(modelBuild_);
    AdoptModelMeshes(build->Wait());
}

void VoxelController::AdoptModelMeshes(ModelMeshBuild::Meshes meshes) {
    if (!runTimeVoxel) return; // the root went meanwhile; so do the meshes
    for (size_t i = 0; i < meshes.size(); ++i) {
        Node* sub = createVoxelMesh(int(i), runtimeTransparentVoxelMat, runTimeVoxel);
        sub->GetComponent<engine::MeshRenderer>()->sharedMesh = std::move(meshes[i]);
        runTimeTransParent.push_back(sub);
        sub->SetLocalPosition(sub->localPosition() - boxCenterPos);
        sub->SetActive(modelShown_);
    }
}

void VoxelController::CancelModelMesh() {
    if (modelBuild_) modelBuild_->Cancel();
    modelBuild_.reset();
}

Node* VoxelController::createVoxelMesh(int subMesh, const engine::MaterialPtr& material, Node* parent) {
    // A mesh holder with a renderer; the cube such a node would start with has no use here, and
    // neither has a collider, which would be switched off at once.
    Node* node = engine::Engine::Current().scene().CreateNode(std::to_string(subMesh));
    auto* renderer = node->AddComponent<engine::MeshRenderer>();
    node->SetLocalPosition(Vec3::Zero());
    renderer->SetSharedMaterial(material);
    // Without a parent the mesh hangs under the controller's own node. The mesh itself is still
    // unset and is assigned by the caller.
    node->SetParent(parent ? parent : this->node(), false);
    return node;
}

void VoxelController::ShowTransparentVoxel(bool shown) {
    modelShown_ = shown;
    if (shown) FinishModelMesh();
    for (Node* n : runTimeTransParent)
        n->SetActive(shown);
}

void VoxelController::AdjustPos(Vec3 /*position*/, Node* /*boxParent*/, Node* box) {
    auto place = [box](Node* root, Vec3 local) {
        if (!root) return;
        root->SetLocalPosition(local);
        root->SetLocalRotation(engine::Quat::Identity());
        root->SetLocalScale(Vec3::One());
        root->SetParent(box, false);
    };
    // The model's sub-nodes sit at -boxCenterPos, so adding boxCenterPos cancels that shift; the
    // painting face's sub-nodes sit at zero and need none. Both then line up: cell (3, 2) spans
    // 2.5 to 3.5 in x and 1.5 to 2.5 in y, centred on (3, 2) of the box.
    place(runTimeVoxel, boxCenterPos - Vec3(0.5f, 0.5f, 0));
    place(runTimePaintingFaceVoxel, Vec3(-0.5f, -0.5f, 0));
}

void VoxelController::ClearRunTimeVoxel() {
    CancelModelMesh();
    for (size_t i = 0; i < runTimeTransParent.size(); ++i) {
        auto* renderer = runTimeTransParent[i]->GetComponent<engine::MeshRenderer>();
        if (!renderer) continue;
        // A mesh nobody else holds gives its arrays to the next load.
        if (renderer->sharedMesh && renderer->sharedMesh.use_count() == 1)
            modelStorage_.Recycle(i, *renderer->sharedMesh);
        renderer->sharedMesh.reset();
    }
    modelStorage_.Trim(kKeptMeshBytes);
    runTimeTransParent.clear();
    if (runTimeVoxel) {
        engine::Engine::Current().scene().Destroy(runTimeVoxel);
        runTimeVoxel = nullptr;
    }
    ClearPaintingMesh();
}

void VoxelRootWatch::OnDestroy() {
    // The lookup that does not create a controller is used because this can run while the scene is
    // going down.
    if (VoxelController* c = VoxelController::InstanceNotAutoCreate()) c->ForgetRoot(node());
}

void VoxelController::ForgetRoot(Node* root) {
    if (root && root == runTimeVoxel) {
        CancelModelMesh();
        runTimeVoxel = nullptr;
        runTimeTransParent.clear();
    }
    if (root && root == runTimePaintingFaceVoxel) {
        runTimePaintingFaceVoxel = nullptr;
        for (auto& [index, chunk] : paintingChunkDict)
            chunk->go = nullptr;
    }
}

void RegisterVoxelComponents() {
    engine::ComponentRegistry::Register<VoxelController>(
        "VoxelController", [](VoxelController& c, const nlohmann::json& f, engine::TemplateContext& ctx) {
            c.voxelMat = ctx.GetMaterial(f, "voxelMat");
            c.voxelTransparentMat = ctx.GetMaterial(f, "voxelTransparentMat");
            // Passing the current value as the fallback keeps the member's default when the
            // template omits the field.
            c.CalculateAO = ctx.GetBool(f, "CalculateAO", c.CalculateAO);
            c.DebugAO = ctx.GetBool(f, "DebugAO", c.DebugAO);
            c.AO_COLOR = ctx.GetColor(f, "AO_COLOR", c.AO_COLOR);
            c.AOStrength = ctx.GetFloat(f, "AOStrength", c.AOStrength);
            c.ShaderName = ctx.GetString(f, "ShaderName", c.ShaderName);
            c.DontDes = ctx.GetBool(f, "DontDes", c.DontDes);
        });
}
