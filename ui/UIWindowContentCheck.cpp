/*
 * Builds templates one at a time in the caller's scene and gathers what goes wrong as lines of
 * text. CheckWindowContent first sweeps the files that ListWindowTemplates finds, then builds the
 * UI root and looks for its children, then builds each class's template and looks up its node
 * paths. All three passes go through Build, which turns captured log lines into problems and
 * removes the node again.
 */
#include "ui/UIWindowContentCheck.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "engine/ui/Canvas.h"
#include "ui/UIResourceDefine.h"

namespace {

constexpr std::string_view kFolder = "UIPrefabs";

// Builds a template, hands it to `inspect`, destroys it; the log lines of the build become problems.
template <class F>
void Build(engine::Engine& run, const std::string& path, bool strict, std::vector<std::string>& problems,
           F&& inspect) {
    engine::Node* node = nullptr;
    {
        // The capture ends with this block, before inspect runs, so lines logged while inspecting
        // or destroying the node do not count as problems.
        engine::LogCapture capture;
        node = run.Get<engine::Resources>().Instantiate(path);
        for (const engine::LogLine& line : capture.Lines())
            if (line.level == engine::LogLevel::Error || (strict && line.level == engine::LogLevel::Warning))
                problems.push_back(fmt::format("{}: {}", path, line.text));
    }
    if (!node) {
        problems.push_back(fmt::format("{}: does not build", path));
        return;
    }
    inspect(*node);
    run.scene().DestroyImmediate(node);
}

} // namespace

std::vector<std::string> ListWindowTemplates(const engine::Resources& resources) {
    std::vector<std::string> out;
    std::filesystem::path base = resources.root() / kFolder;
    std::error_code ec;
    // A missing folder gives an empty list, not a problem line.
    if (!std::filesystem::is_directory(base, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(base, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::filesystem::path rel = std::filesystem::relative(it->path(), resources.root(), ec);
        // With the extension gone, UIPrefabs/Common/Panel_Set.json becomes
        // "UIPrefabs/Common/Panel_Set", the form Instantiate takes; generic_string below keeps the
        // slashes forward on every platform.
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    // Directory iteration has no specified order; sorting makes the problem lines come out alike
    // on each run.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> CheckWindowContent(engine::Engine& run,
                                            std::span<const UIWindowClass* const> classes, bool strict) {
    std::vector<std::string> problems;
    auto& resources = run.Get<engine::Resources>();
    for (const std::string& path : ListWindowTemplates(resources))
        Build(run, path, strict, problems, [](engine::Node&) {});

    Build(run, std::string(UIResourceDefine::uiRootPath), strict, problems, [&](engine::Node& root) {
        bool panel = false;
        for (size_t i = 0; i < root.ChildCount(); ++i)
            panel = panel || root.GetChild(i)->GetComponent<engine::ui::Canvas>();
        if (!panel)
            problems.push_back(fmt::format("{}: no child with a Canvas", UIResourceDefine::uiRootPath));
        if (!root.Find(UIResourceDefine::uiCameraName))
            problems.push_back(fmt::format("{}: no child \"{}\"", UIResourceDefine::uiRootPath,
                                           UIResourceDefine::uiCameraName));
    });

    for (const UIWindowClass* c : classes) {
        if (c->resPath.empty()) {
            problems.push_back(fmt::format("{}: no template path", c->name));
            continue;
        }
        // A template the sweep has already built is built again here, so its build errors are
        // listed twice.
        Build(run, c->resPath, strict, problems, [&](engine::Node& root) {
            for (const std::string& nodePath : c->nodePaths)
                if (!root.Find(nodePath))
                    problems.push_back(fmt::format("{}: {} looks up \"{}\", which is not there", c->resPath,
                                                   c->name, nodePath));
        });
    }
    return problems;
}
