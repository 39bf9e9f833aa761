/*
 * Builds vertices for graphics by mapping local canvas points through the node's RectTransform,
 * which Awake adds when the node has none.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"

namespace engine::ui {

RectTransform* RequireRect(Node* node) {
    if (!node) return nullptr;
    if (auto* rt = node->GetComponent<RectTransform>()) return rt;
    return node->AddComponent<RectTransform>();
}

DrawVertex DrawContext::Vertex(Vec2 local, Vec2 uv, Color color) const {
    DrawVertex v;
    v.position = rect.LocalToScreen(local);
    v.uv = uv;
    v.color = color;
    return v;
}

// Only the offset from the centre is scaled by pixelScale here, so shapePixels has to arrive in
// pixels already.
void DrawContext::SetShape(DrawVertex& v, Vec2 localPoint, Vec2 shapeCenter, Vec4 shapePixels) const {
    v.local = (localPoint - shapeCenter) * pixelScale;
    v.shape = shapePixels;
}

RectTransform* Graphic::rectTransform() const {
    return node() ? node()->GetComponent<RectTransform>() : nullptr;
}

void Graphic::Awake() {
    RequireRect(node());
}

} // namespace engine::ui
