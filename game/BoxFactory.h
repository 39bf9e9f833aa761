// BoxFactory: builds the scene boxes of a model from the cell template ("box/Quad") quickly.
//
// A model has up to 65,536 boxes; reading the template's JSON for each costs more than the rest
// of a model's opening together. The factory instantiates the template once as a prototype and
// then copies its tree: names, tags, transforms, and the parts a box is made of (mesh renderers,
// mesh and box colliders). A template holding any other component is instantiated every time,
// so the template file stays the one description of a box.
#pragma once

#include "engine/res/Template.h"

namespace engine {
class Node;
class Resources;
} // namespace engine

class BoxFactory {
public:
    BoxFactory(engine::Resources* resources, engine::TemplatePtr cell);
    ~BoxFactory();
    BoxFactory(const BoxFactory&) = delete;
    BoxFactory& operator=(const BoxFactory&) = delete;

    // A new box under parent; nullptr when the template cannot be instantiated.
    engine::Node* Make(engine::Node* parent);
    bool copies() const { return copyable_; }

private:
    engine::Node* Copy(const engine::Node& source, engine::Node* parent);
    static bool Copyable(const engine::Node& node);

    engine::Resources* resources_;
    engine::TemplatePtr cell_;
    engine::Node* prototype_ = nullptr;
    bool copyable_ = false;
};
