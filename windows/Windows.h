// The windows of this folder (the main menu "Panle_Menu" and the scenery window among them), made
// known to the window manager by class name, so that the game can show them by the names it gives
// ("Panel_Settlement", "Panle_Loading") and their templates can be checked against their code, and
// the widgets as template types ("Toogle_com", "TriggerforPopu", "Popu_Noad", "EmailManager" and the
// menu's "CustomScrollRect", "CenterOnTurnPage", "TopBannerLayout"). The program calls it once per
// run, before the game starts.
#pragma once

#include <vector>

struct UIWindowClass;

void RegisterColouringWindows();
// The registered classes, in the order above (for the template check).
std::vector<const UIWindowClass*> ColouringWindowClasses();
