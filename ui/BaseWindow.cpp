/*
 * Carries engine callbacks and button taps to the window's hooks, and passes hide and destroy
 * requests to UIManager. Start wires the buttons before OnStart runs, and from then on their taps
 * go through OnButtonTap. The block on quick taps is static state, so it is shared by all windows.
 */
#include "ui/BaseWindow.h"

#include <vector>

#include <fmt/format.h>

#include "common/DelayedActionRunner.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "ui/UIManager.h"

void BaseWindow::Hide() {
    if (auto* manager = UIManager::InstanceNotAutoCreate()) manager->HideWindow(this);
}

void BaseWindow::Close(bool animate) {
    auto* manager = UIManager::InstanceNotAutoCreate();
    if (!manager) return;
    if (!animate || !m_IsShown) {
        manager->DestroyWindow(this);
        return;
    }
    manager->HideWindow(this, [manager, this] { manager->DestroyWindow(this); });
}

engine::Node* BaseWindow::FindNode(std::string_view path) const {
    engine::Node* found = node() ? node()->Find(path) : nullptr;
    if (!found) engine::Log::Error(fmt::format("{} : can not find the node \"{}\"", windowName_, path));
    return found;
}

void BaseWindow::BindButton(engine::ui::Button* button) {
    if (!button) return;
    button->RemoveAllListeners();
    engine::Node* target = button->node();
    button->AddListener([this, target] { OnButtonTap(target); });
}

void BaseWindow::ResetClickDebounce() {
    // Raising the number as well makes releases still waiting in the runner stale, so they can't
    // clear a later tap's block.
    touchQuick = false;
    ++lastTap_;
}

void BaseWindow::OnButtonTap(engine::Node* button) {
    // Each tap schedules its own release, but only the newest counts. With taps at 0 s and 0.06 s,
    // the release at 0.1 s finds a newer number and does nothing; the one at 0.16 s lifts the
    // block.
    uint64_t tap = ++lastTap_;
    if (auto* runner = DelayedActionRunner::Instance())
        runner->DelayedAction(kClickDebounceSeconds, [tap] {
            if (tap == lastTap_) touchQuick = false;
        });
    if (!m_IsLock && !m_IsLeaving && !touchQuick) OnClickCollider(button);
    touchQuick = true;
}

void BaseWindow::Awake() {
    OnAwake();
}

void BaseWindow::Start() {
    std::vector<engine::ui::Button*> buttons;
    node()->GetComponentsInChildren(buttons, true);
    for (engine::ui::Button* b : buttons)
        BindButton(b);
    OnStart();
}

void BaseWindow::Update() {
    OnUpdate();
}

void BaseWindow::LateUpdate() {
    OnLateUpdate();
}

void BaseWindow::OnDestroy() {
    OnDestroyWindow();
    // Covers a node deleted by any route, so the manager keeps no pointer to it.
    if (auto* manager = UIManager::InstanceNotAutoCreate()) manager->ForgetWindow(this);
}
