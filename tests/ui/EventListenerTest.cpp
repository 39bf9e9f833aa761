/*
 * Drives a real canvas with pointer events and checks what a listener on one node relays.
 * Callbacks are plain fields set on the listener, and each appends a word and the node's name to
 * one shared list. The final comparison therefore pins the order of the gestures as well as their
 * number, node and flag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "ui/UIEventListener.h"

namespace {

TEST(UIEventListenerTest, GetAddsOneListenerThatRelaysEveryGestureWithItsNodeAndFlag) {
    engine::Engine run;
    auto& ui = engine::ui::UiSystem::Of(run);
    engine::Node* root = run.scene().CreateNode("UI");
    root->AddComponent<engine::ui::Canvas>();
    root->AddComponent<engine::ui::TouchReceiver>();
    engine::Node* target = run.scene().CreateNode("Target", root);
    engine::ui::RequireRect(target)->SetSizeDelta({400, 400});
    target->AddComponent<engine::ui::Image>();

    // The first Get adds the component and later calls return the same one, so callbacks set
    // through one pointer are seen through the other.
    UIEventListener* listener = UIEventListener::Get(target);
    EXPECT_EQ(UIEventListener::Get(target), listener);
    EXPECT_EQ(target->GetComponents<UIEventListener>().size(), 1u);

    std::vector<std::string> heard;
    auto note = [&](const char* what) {
        return [&heard, what](engine::Node* n, engine::ui::PointerEventData&) {
            heard.push_back(what + n->name());
        };
    };
    auto flag = [&](const char* on, const char* off) {
        return [&heard, on, off](engine::Node* n, bool f, engine::ui::PointerEventData&) {
            heard.push_back((f ? on : off) + n->name());
        };
    };
    listener->onPress = flag("down ", "up ");
    listener->onHover = flag("enter ", "exit ");
    listener->onBeginDrag = note("begin ");
    listener->onDrag = note("drag ");
    listener->onEndDrag = note("end ");

    auto& events = ui.events();
    events.PointerDown(0, {540, 960});
    events.PointerUp(0, {540, 960});
    // Click is unset so far: skipped without harm. Set it, then drag and tap (a drag that the
    // pressed node takes itself still ends in a click).
    listener->onClick = note("click ");
    events.PointerDown(0, {540, 960});
    // This point is still on the target, so no exit comes before the release, but it is far enough
    // away to start a drag.
    events.PointerMove(0, {600, 960});
    events.PointerUp(0, {600, 960});
    events.PointerDown(0, {540, 960});
    events.PointerUp(0, {540, 960});
    // The first four entries are the tap without a click handler. In the drag, the release is
    // heard as up, click, end and then exit; the final tap has no drag entries.
    const std::vector<std::string> expected = {
        "enter Target", "down Target", "up Target", "exit Target",  "enter Target", "down Target",
        "begin Target", "drag Target", "up Target", "click Target", "end Target",   "exit Target",
        "enter Target", "down Target", "up Target", "click Target", "exit Target"};
    EXPECT_EQ(heard, expected);
}

} // namespace
