#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
    sharedMaterials.assign(1, std::move(m));
    ownMaterial_ = nullptr;
}

MaterialPtr MeshRenderer::material() {
    if (sharedMaterials.empty() || !sharedMaterials[0]) return nullptr;
    // The copy is ours only while it is still in slot 0; anything assigned since is shared again.
    if (sharedMaterials[0].get() != ownMaterial_) {
        sharedMaterials[0] = std::make_shared<Material>(*sharedMaterials[0]);
        ownMaterial_ = sharedMaterials[0].get();
    }
    return sharedMaterials[0];
}

void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    EditPropertyBlock() = block;
}

const MaterialPropertyBlock& MeshRenderer::propertyBlock() const {
    static const MaterialPropertyBlock kEmpty;
    return block_ ? *block_ : kEmpty;
}

MaterialPropertyBlock& MeshRenderer::EditPropertyBlock() {
    if (!block_) block_ = std::make_unique<MaterialPropertyBlock>();
    return *block_;
}

} // namespace engine
