// Panel_Quit: asks before the game closes, when the player goes back from the main menu. "quit"
// ends the run (which saves as every quit does); "stay", the cross, a tap beside the panel and the
// back key again keep playing.
#pragma once

#include <string_view>

#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"
#include "windows/ConfirmWindow.h"

class Panel_Quit : public ConfirmWindow {
public:
    Panel_Quit() : ConfirmWindow("quit", "stay") {}

    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Quit"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top2, UIWindowBgMaskMode::Black, 0.45f};
    static constexpr std::string_view UINodePaths[] = {"bg/Title", "bg/Text", "bg/quit", "bg/stay",
                                                       "bg/close"};

protected:
    void OnConfirm() override;
};
