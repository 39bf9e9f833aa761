// GameWindows: the colouring controller's way to show and hide windows by class name.
//
// The controller never holds a window; it asks the window manager for a class by the name the
// game gives it ("Panle_Loading", "Panle_Game"). A class that this build does not have is skipped
// with one Info line per name, so the controller runs the same whether or not the window exists.
#pragma once

#include <string>
#include <string_view>

namespace GameWindows {

void Show(std::string_view className);
void Hide(std::string_view className);
bool IsShown(std::string_view className);
// Tells the player something went wrong (a model that cannot be opened).
void ShowMessage(const std::string& text);
// Forgets which names were reported missing (a new run).
void Reset();

} // namespace GameWindows
