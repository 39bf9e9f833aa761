// The settings a window declares: its layer, the background under it, and whether it survives
// DestroyAllWindow.
//
// A layer's value is also its base draw order, so every window of a layer draws above every
// window of a lower layer (the layers are far enough apart that a layer never fills up in this
// game). The settings are plain data: a window class may declare them as class-level data
// (UIProperty, see UIWindowRegistry.h) and may still change them in its OnInitProperty hook.
#pragma once

#include <string_view>

enum class UIWindowType {
    Bottom = 2,
    Fixed = 10,
    Normal = 100,
    Normal2 = 200,
    Popup = 300,
    Popup2 = 400,
    Top = 600,
    Top2 = 800,
};

// Every layer, lowest first.
inline constexpr UIWindowType kUIWindowTypes[] = {
    UIWindowType::Bottom, UIWindowType::Fixed,  UIWindowType::Normal, UIWindowType::Normal2,
    UIWindowType::Popup,  UIWindowType::Popup2, UIWindowType::Top,    UIWindowType::Top2};

// "Normal", "Popup", ...; the layer root node is this name followed by "Root".
std::string_view UIWindowTypeName(UIWindowType type);

enum class UIWindowBgMaskMode {
    None = 0,   // no background
    Normal = 1, // an invisible full-screen background that swallows touches
    Black = 2,  // a black full-screen background at bgMaskAlpha that swallows touches
};

struct UIWindowProperty {
    UIWindowType windowType = UIWindowType::Normal;
    UIWindowBgMaskMode bgMaskMode = UIWindowBgMaskMode::None;
    float bgMaskAlpha = 0.6f;
    bool dontDestroy = false;
};
