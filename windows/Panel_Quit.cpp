#include "windows/Panel_Quit.h"

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "windows/WindowKit.h"

void Panel_Quit::OnAddBgMask(engine::Node* bg) {
    if (auto* image = bg->GetComponent<engine::ui::Image>())
        image->color = {0x1E / 255.0f, 0x18 / 255.0f, 0x30 / 255.0f, 0.45f};
}

void Panel_Quit::OnClickCollider(engine::Node* button) {
    const std::string& name = button->name();
    if (name == "quit") {
        WindowKit::PlayClick();
        engine::Engine::Current().Quit();
    } else if (name == "stay" || name == "close") {
        WindowKit::PlayClick();
        Hide();
    }
}

void Panel_Quit::OnClickBgMask() {
    Hide();
}

bool Panel_Quit::OnAndroidBackDown() {
    Hide();
    return true;
}
