/*
 * Registers this folder's window classes and widget component types so that they can be found by
 * name. RegisterColouringWindows is the entry point: it registers the windows through
 * ColouringWindowClasses, sets up the rating listener, then adds the widgets and the menu and
 * layout components.
 */
#include "windows/Windows.h"

#include "engine/res/ComponentRegistry.h"
#include "ui/UIPortraitFrame.h"
#include "ui/UIWindowRegistry.h"
#include "windows/CustomScrollRect.h"
#include "windows/Panel_CreateScenery.h"
#include "windows/Panel_GameFinish.h"
#include "windows/Panel_Guide.h"
#include "windows/Panel_NoSave.h"
#include "windows/Panel_Quit.h"
#include "windows/Panel_RemoveModel.h"
#include "windows/Panel_Set.h"
#include "windows/Panel_Settlement.h"
#include "windows/Panel_Star.h"
#include "windows/Panel_Time.h"
#include "windows/Panel_Toast.h"
#include "windows/Panel_noad.h"
#include "windows/Panle_Menu.h"
#include "windows/Popu_Noad.h"

// Registration happens as a side effect of building the list, so a call made just to read the list
// runs every Register again. A new window class has to be added here to be registered by this
// code.
std::vector<const UIWindowClass*> ColouringWindowClasses() {
    return {
        &UIWindowRegistry::Register<Panel_Settlement>(),  &UIWindowRegistry::Register<Panel_GameFinish>(),
        &UIWindowRegistry::Register<Panel_Time>(),        &UIWindowRegistry::Register<Panel_Set>(),
        &UIWindowRegistry::Register<Panel_Star>(),        &UIWindowRegistry::Register<Panel_Guide>(),
        &UIWindowRegistry::Register<Panle_Loading>(),     &UIWindowRegistry::Register<Panel_noad>(),
        &UIWindowRegistry::Register<Panle_Menu>(),        &UIWindowRegistry::Register<Panel_CreateScenery>(),
        &UIWindowRegistry::Register<Panel_NoSave>(),      &UIWindowRegistry::Register<Panel_Quit>(),
        &UIWindowRegistry::Register<Panel_RemoveModel>(), &UIWindowRegistry::Register<Panel_Toast>()};
}

void RegisterColouringWindows() {
    (void)ColouringWindowClasses();
    Panel_GameFinish::ListenForRating();
    // The widgets, so that other windows' templates can carry them.
    engine::ComponentRegistry::Register<Toogle_com>("Toogle_com");
    // The string is the name a template refers to the type by, so renaming the C++ class must
    // leave it alone unless the templates change too.
    engine::ComponentRegistry::Register<TriggerforPopu>("TriggerforPopu");
    engine::ComponentRegistry::Register<Popu_Noad>("Popu_Noad");
    engine::ComponentRegistry::Register<EmailManager>("EmailManager");
    RegisterMenuWidgets();
    RegisterUILayoutComponents();
}
