#include "game/BoxFactory.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/res/Resources.h"

using engine::BoxCollider;
using engine::MeshCollider;
using engine::MeshRenderer;
using engine::Node;

BoxFactory::BoxFactory(engine::Resources* resources, engine::TemplatePtr cell)
    : resources_(resources), cell_(std::move(cell)) {
    if (!resources_ || !cell_) return;
    engine::Scene& scene = engine::Engine::Current().scene();
    Node* holder = scene.CreateNode("[box prototype]");
    holder->SetActive(false); // the prototype never wakes: its collider stays out of the physics
    prototype_ = resources_->Instantiate(cell_, holder);
    if (!prototype_) {
        scene.DestroyImmediate(holder);
        return;
    }
    copyable_ = Copyable(*prototype_);
}

BoxFactory::~BoxFactory() {
    if (prototype_ && engine::Engine::TryCurrent())
        engine::Engine::Current().scene().DestroyImmediate(prototype_->parent());
}

bool BoxFactory::Copyable(const Node& node) {
    for (const auto& c : node.components()) {
        engine::Component* part = c.get();
        if (!dynamic_cast<MeshRenderer*>(part) && !dynamic_cast<MeshCollider*>(part) &&
            !dynamic_cast<BoxCollider*>(part))
            return false;
    }
    for (size_t i = 0; i < node.ChildCount(); ++i)
        if (!Copyable(*node.GetChild(i))) return false;
    return true;
}

Node* BoxFactory::Make(Node* parent) {
    if (!prototype_) return nullptr;
    if (!copyable_) return resources_->Instantiate(cell_, parent);
    return Copy(*prototype_, parent);
}

Node* BoxFactory::Copy(const Node& source, Node* parent) {
    Node* node = engine::Engine::Current().scene().CreateNode(source.name(), parent);
    node->SetTag(source.tag());
    node->SetLocalPosition(source.localPosition());
    node->SetLocalRotation(source.localRotation());
    node->SetLocalScale(source.localScale());
    for (const auto& c : source.components()) {
        if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
            auto* copy = node->AddComponent<MeshRenderer>();
            copy->sharedMesh = r->sharedMesh;
            if (r->materialCount() > 1)
                copy->SetSharedMaterials(r->sharedMaterials());
            else
                copy->SetSharedMaterial(r->sharedMaterial());
            copy->shadowCasting = r->shadowCasting;
            copy->receiveShadows = r->receiveShadows;
            copy->sortingOrder = r->sortingOrder;
            copy->SetEnabled(r->enabled());
        } else if (auto* m = dynamic_cast<const MeshCollider*>(c.get())) {
            node->AddComponent<MeshCollider>()->SetSharedMesh(m->sharedMesh());
        } else if (auto* b = dynamic_cast<const BoxCollider*>(c.get())) {
            auto* copy = node->AddComponent<BoxCollider>();
            copy->SetCenter(b->center());
            copy->SetSize(b->size());
        }
    }
    for (size_t i = 0; i < source.ChildCount(); ++i)
        Copy(*source.GetChild(i), node);
    node->SetActive(source.activeSelf());
    return node;
}
