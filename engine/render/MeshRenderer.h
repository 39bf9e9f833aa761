// MeshRenderer: draws a shared mesh with a list of materials (one per sub-mesh; the engine's
// meshes have one, so usually one material).
//
// Passive: it gets lifecycle calls but no per-frame calls, so 65,536 painting cells cost nothing
// per frame. The mesh and the materials are shared (many renderers, one mesh); per-renderer
// values go into the optional property block, which overrides the material's properties of the
// same name. material() gives a copy owned by this renderer on first use, as the game expects
// when it tints one object; sharedMaterial() never copies. A renderer draws when it is enabled
// and its node is active in the hierarchy. Not here: sub-mesh ranges, static batching, LODs.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class ShadowCasting : uint8_t { Off, On, ShadowsOnly };

class MeshRenderer : public Component {
public:
    MeshRenderer() : Component(false) {}

    std::shared_ptr<Mesh> sharedMesh;
    int sortingOrder = 0; // among transparent renderers: higher draws later
    ShadowCasting shadowCasting = ShadowCasting::On;
    bool receiveShadows = true;

    // Materials, one per sub-mesh. The first is kept inline: nearly every renderer has exactly
    // one, and 65,536 cells should not pay a list each.
    MaterialPtr sharedMaterial() const { return first_; }
    void SetSharedMaterial(MaterialPtr m);
    size_t materialCount() const { return first_ ? 1 + (rest_ ? rest_->size() : 0) : 0; }
    MaterialPtr GetSharedMaterial(size_t index) const;
    std::vector<MaterialPtr> sharedMaterials() const;
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    // This renderer's own copy of its first material, made on the first call.
    MaterialPtr material();

    bool HasPropertyBlock() const { return block_ != nullptr; }
    // Copies the block's values in (like the engine the game was made for, the renderer keeps a copy).
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void ClearPropertyBlock() { block_.reset(); }
    // The renderer's block, or an empty one.
    const MaterialPropertyBlock& propertyBlock() const;
    // Edits the renderer's block in place, creating it when missing.
    MaterialPropertyBlock& EditPropertyBlock();

    // True when the renderer should be drawn this frame.
    bool IsVisible() const { return isActiveAndEnabled() && sharedMesh != nullptr; }

    // Keep the run's list of enabled renderers, so a renderer never walks every node.
    void OnEnable() override;
    void OnDisable() override;

private:
    bool ownsMaterial_ = false; // first_ is the copy material() made; fills the fields' padding
    MaterialPtr first_;
    std::unique_ptr<std::vector<MaterialPtr>> rest_;
    std::unique_ptr<MaterialPropertyBlock> block_; // most renderers have none: keep them small
};

} // namespace engine
