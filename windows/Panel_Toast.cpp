/*
 * Puts a note on screen and takes it down again. Say finds the window manager and shows the
 * window, Show fills both labels and restarts the timer, and HideLater closes the window when the
 * timer runs out.
 */
#include "windows/Panel_Toast.h"

#include "config/LocalizationText.h"
#include "ui/UIManager.h"
#include "windows/WindowKit.h"

void Panel_Toast::Say(std::string_view key, std::string_view detail) {
    UIManager* windows = UIManager::InstanceNotAutoCreate();
    if (Panel_Toast* toast = windows ? windows->ShowWindow<Panel_Toast>() : nullptr) toast->Show(key, detail);
}

void Panel_Toast::Show(std::string_view key, std::string_view detail) {
    if (auto* label = FindComponent<LocalizationText>("Toast/Text")) label->SetKeyString(key);
    if (auto* label = FindComponent<engine::ui::Text>("Toast/Detail")) label->SetText(std::string(detail));
    if (engine::Node* pill = FindNode("Toast")) WindowKit::PopIn(pill, 0.2f);
    // The earlier note's timer is stopped first; otherwise a note shown 2 s after another would
    // vanish after 1 s instead of its full 3.
    StopRoutine(hide_);
    hide_ = StartRoutine(HideLater());
}

std::string Panel_Toast::Key() const {
    auto* label = FindComponent<LocalizationText>("Toast/Text");
    return label ? label->keyString() : std::string();
}

std::string Panel_Toast::Detail() const {
    auto* label = FindComponent<engine::ui::Text>("Toast/Detail");
    return label ? label->text() : std::string();
}

engine::Routine Panel_Toast::HideLater() {
    co_await engine::WaitForSeconds{kSeconds};
    Hide();
}
