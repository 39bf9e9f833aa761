/*
 * Shows the sound manager's two settings as switches and sends each click back to it. OnInit finds
 * or adds the switch component on both rows and sets it with a slide time of 0, so it opens
 * already in place. A click changes the manager first and then slides the switch to match; the
 * window keeps no on/off copy of its own.
 */
#include "windows/Panel_Set.h"

#include "engine/ui/Image.h"
#include "sound/SoundManager.h"
#include "windows/Popu_Noad.h"
#include "windows/WindowKit.h"

namespace {
Toogle_com* SwitchOn(engine::Node* node) {
    // A missing row gives null, so callers test the pointer before using it.
    if (!node) return nullptr;
    if (auto* existing = node->GetComponent<Toogle_com>()) return existing;
    return node->AddComponent<Toogle_com>();
}
} // namespace

void Panel_Set::OnInit() {
    sound_con = SwitchOn(FindNode("bg/sound"));
    music_con = SwitchOn(FindNode("bg/music"));
    SoundManager* sounds = SoundManager::Instance();
    if (sound_con) sound_con->ChangeChoice(!sounds->soundOff, 0);
    if (music_con) music_con->ChangeChoice(sounds->ISBGMON(), 0);
}

void Panel_Set::OnAddBgMask(engine::Node* bg) {
    if (auto* image = bg->GetComponent<engine::ui::Image>())
        image->color = {0x1E / 255.0f, 0x18 / 255.0f, 0x30 / 255.0f, 0.45f};
}

void Panel_Set::OnClickCollider(engine::Node* button) {
    const std::string& name = button->name();
    SoundManager* sounds = SoundManager::Instance();
    if (name == "sound_btn") {
        const bool on = sounds->soundOff; // flipping: off becomes on
        if (on)
            sounds->OpenSound();
        else
            sounds->CloseSound();
        if (sound_con) sound_con->ChangeChoice(on, kSlideSeconds);
        WindowKit::PlayClick();
    } else if (name == "music_btn") {
        // This flag counts the other way round from soundOff: true means the music is on.
        const bool on = !sounds->ISBGMON();
        sounds->SetISBGMON(on);
        if (on)
            sounds->EnableBGM();
        else
            sounds->DisableBGM();
        if (music_con) music_con->ChangeChoice(on, kSlideSeconds);
        WindowKit::PlayClick();
    } else if (name == "close") {
        WindowKit::PlayClick();
        Hide();
    }
}

bool Panel_Set::OnAndroidBackDown() {
    Hide();
    return true;
}
