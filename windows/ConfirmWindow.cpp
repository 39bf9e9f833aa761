/*
 * Sorts taps by the button's node name: the confirm name runs OnConfirm, while the cancel name or
 * "close" hides the window.
 */
#include "windows/ConfirmWindow.h"

#include "engine/ui/Image.h"
#include "windows/WindowKit.h"

void ConfirmWindow::OnAddBgMask(engine::Node* bg) {
    if (auto* image = bg->GetComponent<engine::ui::Image>())
        image->color = {0x1E / 255.0f, 0x18 / 255.0f, 0x30 / 255.0f, 0.45f};
}

void ConfirmWindow::OnClickCollider(engine::Node* button) {
    const std::string& name = button->name();
    if (name == confirm_) {
        WindowKit::PlayClick();
        // The window is not hidden here; an OnConfirm that wants it gone calls Hide itself.
        OnConfirm();
    } else if (name == cancel_ || name == "close") {
        WindowKit::PlayClick();
        Hide();
    }
}

void ConfirmWindow::OnClickBgMask() {
    Hide();
}

bool ConfirmWindow::OnAndroidBackDown() {
    Hide();
    return true;
}
