// BoxFactory: builds the scene boxes of a model from the cell template ("box/Quad") quickly.
//
// A model has up to 65,536 boxes; reading the template's JSON for each costs more than the rest
// of a model's opening together. The factory instantiates the template once as a prototype, reads
// it into a recipe (names, tags, transforms, and the parts a box is made of: mesh renderers, mesh
// and box colliders), and then builds each box from the recipe. A template holding any other
// component is instantiated every time, so the template file stays the one description of a box.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/res/Template.h"

namespace engine {
class Collider;
class Component;
class MeshRenderer;
class Node;
class Resources;
} // namespace engine

class BoxFactory {
public:
    BoxFactory(engine::Resources* resources, engine::TemplatePtr cell);
    ~BoxFactory();
    BoxFactory(const BoxFactory&) = delete;
    BoxFactory& operator=(const BoxFactory&) = delete;

    // The first renderer and collider of a new box's root node, known without a search.
    struct Parts {
        engine::MeshRenderer* renderer = nullptr;
        engine::Collider* collider = nullptr;
    };
    // A new box under parent; nullptr when the template cannot be instantiated. `parts`, when
    // given, receives the box's renderer and collider.
    engine::Node* Make(engine::Node* parent, Parts* parts = nullptr);
    bool copies() const { return copyable_; }

private:
    enum class Kind { Renderer, MeshCollider, BoxCollider };
    struct Recipe {
        std::string name, tag;
        engine::Vec3 position, scale{1, 1, 1};
        engine::Quat rotation;
        bool active = true;
        std::vector<std::pair<Kind, const engine::Component*>> parts;
        std::vector<Recipe> children;
    };
    static bool Read(const engine::Node& node, Recipe* out);
    engine::Node* Build(const Recipe& recipe, engine::Node* parent, Parts* parts);

    engine::Resources* resources_;
    engine::TemplatePtr cell_;
    engine::Node* prototype_ = nullptr;
    Recipe recipe_;
    bool copyable_ = false;
};
