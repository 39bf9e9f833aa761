#include "game/SceneBox.h"

#include <utility>

SceneBox::SceneBox(std::string number_, engine::Color32 color_, engine::Vec3 pos_, int32_t hight_,
                   int32_t IsColouring_, int32_t id_, engine::Vec3 trueColor)
    : number(std::move(number_)), color(color_), pos(pos_), IsColouring(IsColouring_), hight(hight_),
      id(id_) {
    const float l = vector3.x * trueColor.x + vector3.y * trueColor.y + vector3.z * trueColor.z;
    colorGary = {l, l, l};
}

int SceneBox::CompareTo(const SceneBox& other) const {
    if (pos.z > other.pos.z) return 1;
    if (pos.z < other.pos.z) return -1;
    return 0;
}

int SceneBox::CopareToadjacent(const SceneBox& other) const {
    if (adjacent == other.adjacent) return 0;
    return other.adjacent < adjacent ? 1 : -1;
}
