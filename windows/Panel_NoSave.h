// Panel_NoSave: tells the player, over everything, that progress cannot be saved and why (a
// read-only data folder, a full disk); "ok" or "close" takes it away. SaveWatch: a node of the run
// that watches the store, shows the notice once each time saving starts to fail, and meanwhile
// tries the held writes again every few seconds, so they are saved as soon as there is room; a
// store the store's writer still holds after half a second of play is waited for.
#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/prefs/Prefs.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class Panel_NoSave : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_NoSave"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top2, UIWindowBgMaskMode::Black, 0.45f};
    static constexpr std::string_view UINodePaths[] = {"bg/ok", "bg/close", "bg/Text"};

    static constexpr std::string_view kReadOnlyKey =
        "Progress cannot be saved: the data folder is read-only.";
    static constexpr std::string_view kFullKey =
        "Progress cannot be saved: the disk is full. It will be saved again once there is room.";
    static constexpr std::string_view kFailingKey =
        "Progress cannot be saved: the data folder refuses it. It will be tried again.";
    static std::string_view KeyFor(engine::SaveTrouble trouble);

protected:
    // The context's name is the text's key.
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    bool OnAndroidBackDown() override;
};

class SaveWatch : public engine::Component {
public:
    static constexpr float kRetrySeconds = 5;
    // A store handed to the store's writer is on disk within this much play: the writer takes
    // milliseconds, so only a run faster than real time (a script) waits for it here.
    static constexpr float kLandSeconds = 0.5f;

protected:
    void Update() override;

private:
    engine::SaveTrouble shown_ = engine::SaveTrouble::None;
    float sinceRetry_ = 0;
    float sinceHandOver_ = 0;
};
