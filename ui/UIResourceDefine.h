// Where windows come from: the class-level template path of a window class, and the manager's
// fixed resource settings.
#pragma once

#include <span>
#include <string_view>

// The template a window class is built from, declared on the class:
//     static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Set"};
struct UIResPathAttribute {
    std::string_view path;
};

struct UIResourceDefine {
    // Window templates are always found through their class's UIResPathAttribute.
    static constexpr bool usePathAttribute = true;
    // Root canvases whose node carries one of these tags are never taken for the UI root.
    static constexpr std::span<const std::string_view> excludeTagsForUIRoot{};
    // The template the manager builds the UI root from when the scene has none.
    static constexpr std::string_view uiRootPath = "UIPrefabs/UI Root";
    static constexpr std::string_view uiRootName = "UI Root";
    static constexpr std::string_view uiCameraName = "UICamera";
    static constexpr std::string_view windowBgName = "_WindowBg";
};
