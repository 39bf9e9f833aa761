// SceneBox: one painting cell of the open model, plain data owned by the colouring controller.
//
// What the player sees is the voxel engine's painting face, whose cell the box addresses by its
// position; a tap finds the box through the controller's grid of the model's cells (a unit cube
// about the position). The controller's lists point at the boxes it owns.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"

class SceneBox {
public:
    SceneBox(std::string number, engine::Color32 color, engine::Vec3 pos, int32_t hight, int32_t IsColouring,
             int32_t id, engine::Vec3 trueColor);

    // What the recolour of every zoom step reads comes first, within 64 bytes.
    std::string number; // colour number as decimal text
    engine::Color32 color;
    engine::Vec3 pos;        // the cell in the space of the model's "boxs" node: (x, y, z) of the voxel
    int32_t IsColouring = 0; // 1 painted, 0 not
    engine::Vec3 colorGary;  // (L, L, L), L the perceived lightness of the true colour
    int32_t hight = 0;
    int32_t id = 0;
    int32_t adjacent = 0;
    // Shown: laid out on the painting face. Pickable: a tap's ray can stop at it. A layout turns
    // it off for painted cells and on for the rest, the paint bucket's fill turns it off for what
    // it paints, the recolour turns it on for the selected number; a plain or bomb paint leaves
    // it, so a second tap on the cell finds it painted. Laid out: a cell of the presented level.
    bool shown = false;
    bool pickable = false;
    bool laidOut = false;
    static constexpr engine::Vec3 vector3{0.22f, 0.707f, 0.071f};

    // By depth, the default order of box lists (the completion replay's fallback).
    int CompareTo(const SceneBox& other) const;
    // By neighbour count, the most isolated first (the magnifier's candidates).
    int CopareToadjacent(const SceneBox& other) const;
};
