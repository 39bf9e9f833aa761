// Panel_Toast: a short note over whatever the player sees, gone by itself after kSeconds: a
// localised line (its key) above the detail as given (a model's name, the reason an import
// failed). It takes no taps. A new note replaces the one showing.
#pragma once

#include <string>
#include <string_view>

#include "engine/routine/Routine.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class Panel_Toast : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Toast"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top, UIWindowBgMaskMode::None};
    static constexpr std::string_view UINodePaths[] = {"Toast", "Toast/Text", "Toast/Detail"};
    static constexpr float kSeconds = 3.0f;

    // Shows a note in the run's windows; nothing without a window manager.
    static void Say(std::string_view key, std::string_view detail);

    // The note shown: its key and its detail.
    std::string Key() const;
    std::string Detail() const;

private:
    void Show(std::string_view key, std::string_view detail);
    engine::Routine HideLater();

    engine::RoutineHandle hide_;
};
