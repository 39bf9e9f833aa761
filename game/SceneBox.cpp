/*
 * Converts cell numbers to and from decimal text, and builds boxes and orders them by depth or
 * neighbour count.
 */
#include "game/SceneBox.h"

#include <charconv>

CellNumber::CellNumber(std::string_view text) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse: "7a" stops at the a, so the value stays 0.
    if (ec == std::errc() && end == text.data() + text.size()) value_ = value;
}

std::optional<CellNumber> CellNumber::Of(std::string_view text) {
    const CellNumber number(text);
    // Writing the number back rejects other spellings: "07" parses to 7 but reads back as "7", so
    // the result is none.
    if (!number.Is(text)) return std::nullopt;
    return number;
}

bool CellNumber::Is(std::string_view text) const {
    // Twelve chars are enough for the longest int32_t, "-2147483648", which takes 11.
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, value_).ptr;
    return text == std::string_view(digits, size_t(end - digits));
}

SceneBox::SceneBox(CellNumber number_, engine::Color32 color_, engine::Vec3 pos_, int32_t hight_,
                   int32_t IsColouring_, int32_t id_, engine::Vec3 trueColor)
    : number(number_), color(color_), pos(pos_), IsColouring(IsColouring_), hight(hight_), id(id_) {
    colorGary = vector3.x * trueColor.x + vector3.y * trueColor.y + vector3.z * trueColor.z;
}

int SceneBox::CompareTo(const SceneBox& other) const {
    if (pos.z > other.pos.z) return 1;
    if (pos.z < other.pos.z) return -1;
    return 0;
}

int SceneBox::CopareToadjacent(const SceneBox& other) const {
    if (adjacent == other.adjacent) return 0;
    // Fewer neighbours sort first: 1 against 4 gives -1.
    return other.adjacent < adjacent ? 1 : -1;
}
