/*
 * Turns a JSON resource into four parallel lists and answers one scenery's camera settings from
 * them. Load checks the root, then passes each list through ReadList with a reader for its element
 * type, and finally compares the lengths. The readers report failure by returning false, and
 * ReadList does the logging. Bad entries and uneven lists never make Load fail, so GetCreataScene
 * checks its index against each list separately.
 */
#include "camera/AssetsCreatScene.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/res/ResourceJson.h"
#include "engine/res/Resources.h"

using engine::Log;
using engine::Vec3;
using nlohmann::json;

namespace {

// Integers pass as well as floats. All three elements are checked before any conversion, so get
// cannot throw and a rejected entry leaves out untouched.
bool ReadVec3(const json& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const json& n : v)
        if (!n.is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

// Comparing a JSON value that is not a string with a literal is simply false, so such entries are
// rejected without a separate type check.
bool ReadClearMode(const json& v, engine::CameraClearFlags& out) {
    if (v == "Skybox")
        out = engine::CameraClearFlags::Skybox;
    else if (v == "SolidColor")
        out = engine::CameraClearFlags::SolidColor;
    else
        return false;
    return true;
}

// Reads list `key` with `read`; a missing list or a bad entry is one error line and a default.
template <class T, class Read>
void ReadList(const json& root, const char* key, std::string_view path, std::vector<T>& out, Read read) {
    const auto it = root.find(key);
    if (it == root.end() || !it->is_array()) {
        Log::Error(fmt::format("AssetsCreatScene: \"{}\" has no list \"{}\"", path, key));
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        T value{};
        if (!read((*it)[i], value))
            Log::Error(
                fmt::format("AssetsCreatScene: \"{}\": entry {} of \"{}\" is not valid; a default is used",
                            path, i, key));
        // Pushed even after a failed read: dropping a bad entry 1 would move entry 2 into its
        // place and pair it with another scenery's values.
        out.push_back(value);
    }
}

} // namespace

// With lengths 3, 2, 3 and 3 this is 3, so index 2 is valid although one list lacks it.
int AssetsCreatScene::Count() const {
    return int(std::max({SkyBox.size(), Postion.size(), Rotation.size(), ClearModes.size()}));
}

CreatScnenConfig AssetsCreatScene::GetCreataScene(int index) const {
    if (index < 0 || index >= Count()) {
        Log::Error(fmt::format("AssetsCreatScene: no scenery entry {} (the asset has {}); entry 0 is used",
                               index, Count()));
        index = 0;
    }
    // Converted only after negatives are replaced by 0. On an empty asset even 0 fails each check
    // below, and the struct's own defaults are returned.
    const auto i = size_t(index);
    CreatScnenConfig c;
    if (i < SkyBox.size()) c.material = SkyBox[i];
    if (i < Postion.size()) c.Pos = Postion[i];
    if (i < Rotation.size()) c.Rota = Rotation[i];
    if (i < ClearModes.size()) c.Flag = ClearModes[i];
    return c;
}

std::shared_ptr<AssetsCreatScene> AssetsCreatScene::Load(engine::Resources& resources,
                                                         std::string_view path) {
    std::optional<json> root = resources.LoadJson(path);
    if (!root) return nullptr; // the loader said why
    if (!root->is_object()) {
        Log::Error(fmt::format("AssetsCreatScene: \"{}\" is not an object", path));
        return nullptr;
    }
    auto asset = std::make_shared<AssetsCreatScene>();
    ReadList(*root, "SkyBox", path, asset->SkyBox, [&resources](const json& v, engine::MaterialPtr& out) {
        // An explicit null means no sky box and is accepted silently, unlike a path whose material
        // fails to load.
        if (v.is_null()) return true;
        if (!v.is_string()) return false;
        out = resources.LoadMaterial(v.get<std::string>());
        return out != nullptr;
    });
    ReadList(*root, "Postion", path, asset->Postion, ReadVec3);
    ReadList(*root, "Rotation", path, asset->Rotation, ReadVec3);
    ReadList(*root, "ClearModes", path, asset->ClearModes, ReadClearMode);
    const size_t n = size_t(asset->Count());
    if (asset->SkyBox.size() != n || asset->Postion.size() != n || asset->Rotation.size() != n ||
        asset->ClearModes.size() != n)
        Log::Error(fmt::format("AssetsCreatScene: \"{}\": the lists SkyBox, Postion, Rotation and ClearModes "
                               "differ in length ({}, {}, {}, {}); missing entries take defaults",
                               path, asset->SkyBox.size(), asset->Postion.size(), asset->Rotation.size(),
                               asset->ClearModes.size()));
    return asset;
}
