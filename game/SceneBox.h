// SceneBox: one painting cell of the open model, plain data owned by the colouring controller.
//
// What the player sees is the voxel engine's painting face, whose cell the box addresses by its
// position; a tap finds the box through the controller's grid of the model's cells (a unit cube
// about the position). The controller's lists point at the boxes it owns.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

// A cell's colour number, held as its value (a model has up to 65,536 cells). It compares with,
// and reads as, the decimal text in which the game keeps the chosen colour ("7"); a text that is
// not a number's own decimal text matches no cell.
class CellNumber {
public:
    constexpr CellNumber() = default;
    constexpr explicit CellNumber(int32_t value) : value_(value) {}
    // From decimal text, for code that names a number as the game's texts do; other text is 0.
    CellNumber(std::string_view text);
    CellNumber(const char* text) : CellNumber(std::string_view(text)) {}
    CellNumber(const std::string& text) : CellNumber(std::string_view(text)) {}

    // The number whose own decimal text `text` is; none for any other text.
    static std::optional<CellNumber> Of(std::string_view text);

    constexpr int32_t value() const { return value_; }
    std::string text() const { return std::to_string(value_); }
    operator std::string() const { return text(); }

    constexpr bool operator==(const CellNumber&) const = default;
    template <class Text>
    requires std::convertible_to<const Text&, std::string_view>
    friend bool operator==(const CellNumber& number, const Text& text) {
        return number.Is(std::string_view(text));
    }
    friend std::ostream& operator<<(std::ostream& out, const CellNumber& number) {
        return out << number.value_;
    }

private:
    bool Is(std::string_view text) const;
    int32_t value_ = 0;
};

class SceneBox {
public:
    SceneBox(CellNumber number, engine::Color32 color, engine::Vec3 pos, int32_t hight, int32_t IsColouring,
             int32_t id, engine::Vec3 trueColor);

    // What the recolour of every zoom step reads comes first.
    CellNumber number;
    engine::Color32 color;
    engine::Vec3 pos;        // the cell in the space of the model's "boxs" node: (x, y, z) of the voxel
    int32_t IsColouring = 0; // 1 painted, 0 not
    float colorGary = 0;     // the perceived lightness of the true colour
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
