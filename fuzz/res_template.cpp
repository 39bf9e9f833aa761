// links: engine_res
// Template instantiation from arbitrary JSON: malformed nodes, fields, numbers outside their
// fields' range, colours, node references and nesting must end in warnings and a partial tree, never
// a crash, a hang or undefined behaviour; cloning the result must work too.
#include <cstddef>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/ResourceJson.h"
#include "engine/res/Resources.h"

namespace {

class Everything : public engine::Component {
public:
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    engine::Vec2 v2;
    engine::Vec3 v3;
    engine::Color c;
    engine::Node* target = nullptr;
    engine::TemplatePtr nested;
};

bool RegisterOnce() {
    engine::ComponentRegistry::Register<Everything>(
        "Everything",
        [](Everything& e, const nlohmann::json& j, engine::TemplateContext& ctx) {
            e.b = ctx.GetBool(j, "b", e.b);
            e.i = ctx.GetInt(j, "i", e.i);
            e.f = ctx.GetFloat(j, "f", e.f);
            e.s = ctx.GetString(j, "s");
            e.v2 = ctx.GetVec2(j, "v2", e.v2);
            e.v3 = ctx.GetVec3(j, "v3", e.v3);
            e.c = ctx.GetColor(j, "c", e.c);
            e.target = ctx.GetNode(j, "target");
            e.nested = ctx.GetTemplate(j, "nested");
            ctx.GetTexture(j, "texture");
        },
        [](const Everything& e, nlohmann::json& j, const engine::SnapshotContext& ctx) {
            j["f"] = e.f;
            j["c"] = engine::ToJson(e.c);
            j["target"] = ctx.NodeRef(e.target);
        });
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = RegisterOnce();
    (void)registered;
    // Read the way every JSON resource is read: bounded nesting, comments allowed.
    auto json = engine::ParseResourceJson(std::span<const uint8_t>(data, size));
    if (!json) return 0;
    engine::Engine run;
    // No such folder: every nested template or texture the input names is missing.
    auto& res = engine::InstallResources(run, "/nonexistent-tessera-fuzz-root");
    engine::Node* root = res.InstantiateJson(*json, nullptr, "fuzz");
    if (root) res.Clone(root);
    run.Frame(0.016f);
    return 0;
}
