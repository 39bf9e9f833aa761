/*
 * Registers the two collider types, each with a loader that goes through the collider's setters
 * and a saver that writes the same fields back.
 */
#include "engine/registry/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/registry/AssetRefs.h"
#include "engine/res/ComponentRegistry.h"

namespace engine {

void RegisterPhysicsComponents() {
    using nlohmann::json;
    ComponentRegistry::Register<BoxCollider>(
        "BoxCollider",
        [](BoxCollider& b, const json& f, TemplateContext& ctx) {
            b.SetCenter(ctx.GetVec3(f, "center", b.center()));
            b.SetSize(ctx.GetVec3(f, "size", b.size()));
            LoadEnabled(b, f, ctx);
        },
        [](const BoxCollider& b, json& f, const SnapshotContext&) {
            f["center"] = ToJson(b.center());
            f["size"] = ToJson(b.size());
            SaveEnabled(b, f);
        });
    // Without a mesh of its own the collider takes its node's renderer's mesh when it is cast at.
    ComponentRegistry::Register<MeshCollider>(
        "MeshCollider",
        [](MeshCollider& m, const json& f, TemplateContext& ctx) {
            // An absent field leaves the mesh as it is, while an explicit null or a reference that
            // finds nothing sets it to null.
            if (f.contains("mesh")) m.SetSharedMesh(GetMeshRef(f, "mesh", ctx));
            LoadEnabled(m, f, ctx);
        },
        [](const MeshCollider& m, json& f, const SnapshotContext&) {
            // Left out when there is none, so that loading does not touch the mesh.
            if (m.sharedMesh()) f["mesh"] = MeshRef(m.sharedMesh());
            SaveEnabled(m, f);
        });
}

} // namespace engine
