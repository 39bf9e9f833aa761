/*
 * Puts a name-based layer between the controller and the window manager. Show and Hide resolve the
 * name through Known, which logs an unknown name once and makes the call do nothing; IsShown and
 * SetLocked ask the registry directly and stay silent. Showing creates the manager on demand,
 * while queries go through Existing, which does not. The set of reported names lives until Reset,
 * and the rating flag lives in Prefs.
 */
#include "game/GameWindows.h"

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "ui/UIManager.h"
#include "ui/UIWindowContextData.h"
#include "ui/UIWindowRegistry.h"

namespace {

std::set<std::string, std::less<>>& Reported() {
    static std::set<std::string, std::less<>> names;
    return names;
}

// The second member of emplace's result is true just for a first insertion, so the log line
// appears once per name until Reset clears the set.
const UIWindowClass* Known(std::string_view className) {
    const UIWindowClass* known = UIWindowRegistry::Find(className);
    if (!known && Reported().emplace(className).second)
        engine::Log::Info("window " + std::string(className) + " is not in this build; skipped");
    return known;
}

// Uses the accessor that does not create a manager, so asking about a window cannot bring one into
// being; no manager reads as no window.
BaseWindow* Existing(const UIWindowClass& windowClass) {
    UIManager* manager = UIManager::InstanceNotAutoCreate();
    return manager ? manager->m_AllWindowsDic.Find(windowClass.id) : nullptr;
}

} // namespace

namespace GameWindows {

void Show(std::string_view className) {
    if (const UIWindowClass* known = Known(className)) UIManager::Instance()->ShowWindow(*known);
}

void Show(std::string_view className, const std::string& contextName) {
    if (const UIWindowClass* known = Known(className)) {
        UIWindowContextData data(contextName);
        UIManager::Instance()->ShowWindow(*known, &data);
    }
}

void Hide(std::string_view className) {
    if (const UIWindowClass* known = Known(className))
        if (BaseWindow* window = Existing(*known)) UIManager::Instance()->HideWindow(window);
}

bool IsShown(std::string_view className) {
    const UIWindowClass* known = UIWindowRegistry::Find(className);
    BaseWindow* window = known ? Existing(*known) : nullptr;
    return window && window->IsShown();
}

void SetLocked(std::string_view className, bool locked) {
    const UIWindowClass* known = UIWindowRegistry::Find(className);
    if (BaseWindow* window = known ? Existing(*known) : nullptr) locked ? window->Lock() : window->UnLock();
}

namespace {
constexpr const char* kRatingAskedKey = "RatingAsked";
}

bool RatingAsked() {
    const engine::Prefs* prefs = engine::Engine::Current().Find<engine::Prefs>();
    return prefs && prefs->GetInt(kRatingAskedKey, 0) == 1;
}

bool AskRating() {
    if (RatingAsked()) return false;
    // The flag is stored before the window is shown, so the one request is used up even if
    // Panel_Star cannot appear and this returns false.
    if (engine::Prefs* prefs = engine::Engine::Current().Find<engine::Prefs>())
        prefs->SetInt(kRatingAskedKey, 1);
    Show("Panel_Star");
    return IsShown("Panel_Star");
}

void ShowMessage(const std::string& text) {
    engine::Log::Error(text);
}

void Reset() {
    Reported().clear();
}

} // namespace GameWindows
