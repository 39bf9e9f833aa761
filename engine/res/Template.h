// Template: a parsed template (prefab) file, the JSON description of a node tree with components.
//
// Templates are immutable once loaded and shared by every instance: Resources caches one per path,
// and instantiating the same TemplatePtr again is how a tree is built many times (the file is read
// and parsed once). The format is described in engine/res/README.md; building happens in
// Resources::Instantiate.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

struct Template {
    std::string path;    // the resource path it was loaded from, for log lines
    nlohmann::json root; // the root node object
};
using TemplatePtr = std::shared_ptr<const Template>;

} // namespace engine
