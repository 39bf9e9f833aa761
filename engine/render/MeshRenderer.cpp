/*
 * Manages a renderer's materials, its property block and its entry in the run's registry. The
 * material list is split between first_ and rest_, which is null when there is at most one
 * material. The ownsMaterial_ flag links the setters to material(): assigning materials clears it,
 * so the next material() call copies again instead of handing out a shared one for editing.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/render/RenderRegistry.h"

namespace engine {

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
    first_ = std::move(m);
    rest_.reset();
    ownsMaterial_ = false;
}

MaterialPtr MeshRenderer::GetSharedMaterial(size_t index) const {
    if (index == 0) return first_;
    // The list in rest_ starts at the second material, so index 2 reads (*rest_)[1]; an index past
    // the end gives null.
    return rest_ && index - 1 < rest_->size() ? (*rest_)[index - 1] : nullptr;
}

std::vector<MaterialPtr> MeshRenderer::sharedMaterials() const {
    std::vector<MaterialPtr> out;
    for (size_t i = 0; i < materialCount(); ++i)
        out.push_back(GetSharedMaterial(i));
    return out;
}

void MeshRenderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    ownsMaterial_ = false;
    if (materials.empty()) {
        first_.reset();
        rest_.reset();
        return;
    }
    first_ = std::move(materials[0]);
    materials.erase(materials.begin());
    if (materials.empty())
        rest_.reset();
    else
        rest_ = std::make_unique<std::vector<MaterialPtr>>(std::move(materials));
}

MaterialPtr MeshRenderer::material() {
    if (!first_) return nullptr;
    if (!ownsMaterial_) {
        // Other users of the shared material are unaffected; first_ now holds the copy, so
        // sharedMaterial() returns it too.
        first_ = std::make_shared<Material>(*first_);
        ownsMaterial_ = true;
    }
    return first_;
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

void MeshRenderer::OnEnable() {
    if (RenderRegistry* reg = RenderRegistry::Current()) reg->renderers.push_back(this);
}

void MeshRenderer::OnDisable() {
    RenderRegistry* reg = RenderRegistry::Current();
    if (!reg) return;
    // From the back: renderers switched off right after they were made (the cells' hit boxes)
    // are found at once, so building a model stays linear.
    auto it = std::find(reg->renderers.rbegin(), reg->renderers.rend(), this);
    // A reverse iterator's base() is one past its element, so stepping on first yields the found
    // renderer itself: for C in A, B, C, it.base() is the end and next(it).base() is C.
    if (it != reg->renderers.rend()) reg->renderers.erase(std::next(it).base());
}

} // namespace engine
