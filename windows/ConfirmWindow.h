// ConfirmWindow: the small panel that asks before a step that cannot be taken back (quitting,
// removing a model). Its template has a confirm button and a cancel button, named by the class,
// and a cross "close"; the cancel button, the cross, a tap beside the panel and the back key all
// keep things as they are. A derived window says what confirming does.
#pragma once

#include <string_view>

#include "ui/BaseWindow.h"

class ConfirmWindow : public BaseWindow {
protected:
    ConfirmWindow(std::string_view confirm, std::string_view cancel) : confirm_(confirm), cancel_(cancel) {}

    virtual void OnConfirm() = 0;

    void OnAddBgMask(engine::Node* bg) override;
    void OnClickCollider(engine::Node* button) override;
    void OnClickBgMask() override;
    bool OnAndroidBackDown() override;

private:
    std::string_view confirm_, cancel_;
};
