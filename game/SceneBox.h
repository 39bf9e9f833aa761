// SceneBox: the invisible hit cube of one painting cell, owned by the colouring controller.
//
// The box node carries the collider that a tap's ray finds; what the player sees is the voxel
// engine's painting face, whose cell the box addresses by its position. Plain data: the
// controller's lists point at the boxes it owns.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Node;
class Collider;
class MeshRenderer;
} // namespace engine

class SceneBox {
public:
    SceneBox(std::string number, engine::Color32 color, engine::Vec3 pos, engine::Node* boxtran,
             engine::Node* text, int32_t hight, int32_t IsColouring, int32_t id, engine::Collider* collider,
             engine::MeshRenderer* meshRenderer, engine::Vec3 trueColor);

    // What the recolour of every zoom step reads comes first, within 64 bytes.
    std::string number; // colour number as decimal text
    engine::Color32 color;
    engine::Vec3 pos;
    int32_t IsColouring = 0; // 1 painted, 0 not
    engine::Vec3 colorGary;  // (L, L, L), L the perceived lightness of the true colour
    engine::Node* boxtran = nullptr;
    engine::Node* text = nullptr; // the number label node (the painting face draws the number)
    int32_t hight = 0;
    int32_t id = 0;
    engine::Collider* collider = nullptr;
    engine::MeshRenderer* meshRenderer = nullptr;
    engine::MeshRenderer* text_mesh = nullptr;
    int32_t adjacent = 0;
    engine::Vec3 vector3{0.22f, 0.707f, 0.071f};

    // By depth, the default order of box lists (the completion replay's fallback).
    int CompareTo(const SceneBox& other) const;
    // By neighbour count, the most isolated first (the magnifier's candidates).
    int CopareToadjacent(const SceneBox& other) const;
};
