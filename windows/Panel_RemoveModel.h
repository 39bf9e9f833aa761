// Panel_RemoveModel: asks before one of the player's own models goes, when its card in the menu is
// held or right-clicked; shown with the model's name as the context. "remove" removes the model
// and its saved progress (as the command line's --remove does), builds the menu's cards afresh and
// says so in a toast; "keep", the cross, a tap beside the panel and the back key keep it.
#pragma once

#include <string>
#include <string_view>

#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"
#include "windows/ConfirmWindow.h"

class Panel_RemoveModel : public ConfirmWindow {
public:
    Panel_RemoveModel() : ConfirmWindow("remove", "keep") {}

    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_RemoveModel"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top2, UIWindowBgMaskMode::Black, 0.45f};
    static constexpr std::string_view UINodePaths[] = {"bg/Title",  "bg/Name", "bg/Text",
                                                       "bg/remove", "bg/keep", "bg/close"};

    // Whether a model is one of the player's own, which the menu offers to remove.
    static bool Removable(std::string_view name);
    const std::string& Model() const { return model_; }

protected:
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnConfirm() override;

private:
    std::string model_;
};
