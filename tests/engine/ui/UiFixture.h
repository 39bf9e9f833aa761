// A run with a window of a given size and helpers to build small UI trees in code.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui::testing {

class UiTest : public ::testing::Test {
protected:
    Engine run;
    UiSystem& ui = UiSystem::Of(run);

    void SetScreen(int w, int h) {
        Screen::Of(run).width = w;
        Screen::Of(run).height = h;
    }
    Node* Root(const std::string& name, int order = 0, bool touch = true) {
        Node* n = run.scene().CreateNode(name);
        auto* c = n->AddComponent<Canvas>();
        c->sortingOrder = order;
        if (touch) n->AddComponent<TouchReceiver>();
        return n;
    }
    // A node centred at `pos` (canvas units from the parent's centre) of a given size.
    RectTransform* Box(const std::string& name, Node* parent, Vec2 pos, Vec2 size) {
        Node* n = run.scene().CreateNode(name, parent);
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    Button* MakeButton(const std::string& name, Node* parent, Vec2 pos, Vec2 size, int* clicks) {
        RectTransform* rt = Box(name, parent, pos, size);
        rt->node()->AddComponent<Image>();
        auto* b = rt->node()->AddComponent<Button>();
        b->AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Window pixels of a canvas point measured from the canvas centre, at the default 1080 × 1920.
    static Vec2 Px(Vec2 canvas) { return {540 + canvas.x, 960 + canvas.y}; }
    void Tap(Vec2 px, int id = 0) {
        ui.events().PointerDown(id, px);
        ui.events().PointerUp(id, px);
    }
};

} // namespace engine::ui::testing
