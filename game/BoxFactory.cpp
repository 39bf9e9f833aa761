/*
 * Turns one instance of the cell template into a tree of recipes and stamps boxes out of it. The
 * constructor parks that instance under an inactive holder node and Read walks it; Make then lets
 * Build recreate the tree, or falls back to a full instantiation when Read met a component it
 * doesn't know. The recipe's parts point at the prototype's own components rather than holding
 * their values, so the prototype has to stay alive and unchanged for as long as boxes are made.
 */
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
    // With no prototype the empty holder goes too, and the null prototype_ is what makes Make
    // return nullptr.
    if (!prototype_) {
        scene.DestroyImmediate(holder);
        return;
    }
    // A false result can leave recipe_ half filled; Make reads it only when copyable_ is true.
    copyable_ = Read(*prototype_, &recipe_);
}

BoxFactory::~BoxFactory() {
    // Destroying the holder takes the prototype with it. The engine is asked for first because the
    // factory may outlive it, and then there is no scene to clean up.
    if (prototype_ && engine::Engine::TryCurrent())
        engine::Engine::Current().scene().DestroyImmediate(prototype_->parent());
}

// Fills out depth first and gives up at the first component that is none of the three kinds,
// anywhere in the tree.
bool BoxFactory::Read(const Node& node, Recipe* out) {
    out->name = node.name();
    out->tag = node.tag();
    out->position = node.localPosition();
    out->rotation = node.localRotation();
    out->scale = node.localScale();
    out->active = node.activeSelf();
    for (const auto& c : node.components()) {
        const engine::Component* part = c.get();
        if (dynamic_cast<const MeshRenderer*>(part))
            out->parts.emplace_back(Kind::Renderer, part);
        else if (dynamic_cast<const MeshCollider*>(part))
            out->parts.emplace_back(Kind::MeshCollider, part);
        else if (dynamic_cast<const BoxCollider*>(part))
            out->parts.emplace_back(Kind::BoxCollider, part);
        else
            return false;
    }
    // Sized before the recursion, so the pointers handed to the nested calls stay valid: the
    // vector doesn't grow while they are in use.
    out->children.resize(node.ChildCount());
    for (size_t i = 0; i < node.ChildCount(); ++i)
        if (!Read(*node.GetChild(i), &out->children[i])) return false;
    return true;
}

Node* BoxFactory::Make(Node* parent, Parts* parts) {
    if (!prototype_) return nullptr;
    if (copyable_) return Build(recipe_, parent, parts);
    Node* node = resources_->Instantiate(cell_, parent);
    if (node && parts) {
        parts->renderer = node->GetComponent<MeshRenderer>();
        parts->collider = node->GetComponent<engine::Collider>();
    }
    return node;
}

// Recreates one node and then its children by recursion. The source pointers can be cast
// statically because Read chose each kind by a dynamic_cast of the same pointer.
Node* BoxFactory::Build(const Recipe& recipe, Node* parent, Parts* parts) {
    Node* node = engine::Engine::Current().scene().CreateNode(recipe.name, parent);
    // Asleep while it is put together, so that each part wakes once with its final settings (a
    // renderer that starts off never joins the draw list).
    node->SetActive(false);
    node->SetTag(recipe.tag);
    // A new node already stands at the origin unrotated and unscaled.
    if (recipe.position != engine::Vec3()) node->SetLocalPosition(recipe.position);
    if (recipe.rotation != engine::Quat()) node->SetLocalRotation(recipe.rotation);
    if (recipe.scale != engine::Vec3(1, 1, 1)) node->SetLocalScale(recipe.scale);
    node->ReserveComponents(recipe.parts.size());
    for (const auto& [kind, source] : recipe.parts) {
        switch (kind) {
        case Kind::Renderer: {
            auto* r = static_cast<const MeshRenderer*>(source);
            auto* copy = node->AddComponent<MeshRenderer>();
            copy->sharedMesh = r->sharedMesh;
            // A renderer with two or more materials needs the whole list; with one or none the
            // single setter is enough.
            if (r->materialCount() > 1)
                copy->SetSharedMaterials(r->sharedMaterials());
            else
                copy->SetSharedMaterial(r->sharedMaterial());
            copy->shadowCasting = r->shadowCasting;
            copy->receiveShadows = r->receiveShadows;
            copy->sortingOrder = r->sortingOrder;
            copy->SetEnabled(r->enabled());
            // Only an empty slot is filled, which keeps the first renderer when the node has
            // several. The caller therefore has to pass Parts with null pointers.
            if (parts && !parts->renderer) parts->renderer = copy;
            break;
        }
        case Kind::MeshCollider: {
            auto* copy = node->AddComponent<MeshCollider>();
            copy->SetSharedMesh(static_cast<const MeshCollider*>(source)->sharedMesh());
            if (parts && !parts->collider) parts->collider = copy;
            break;
        }
        case Kind::BoxCollider: {
            auto* b = static_cast<const BoxCollider*>(source);
            auto* copy = node->AddComponent<BoxCollider>();
            copy->SetCenter(b->center());
            copy->SetSize(b->size());
            // Mesh and box colliders compete for the same slot, so the earlier one in component
            // order wins.
            if (parts && !parts->collider) parts->collider = copy;
            break;
        }
        }
    }
    // Children get no parts, so what the caller receives belongs to the root node alone.
    for (const Recipe& child : recipe.children)
        Build(child, node, nullptr);
    // Comes last: children switched on above still sleep under this inactive node until it is
    // activated itself.
    node->SetActive(recipe.active);
    return node;
}
