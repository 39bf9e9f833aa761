// GameWindows: the colouring controller's way to show and hide windows by class name.
//
// The controller never holds a window; it asks the window manager for a class by the name the
// game gives it ("Panle_Loading", "Panle_Game"). A class that this build does not have is skipped
// with one Info line per name, so the controller runs the same whether or not the window exists.
#pragma once

#include <string>
#include <string_view>

namespace GameWindows {

// The context name that shows the loading window at once rather than after its short delay: the
// start, which has nothing else to show while it waits.
inline constexpr std::string_view kLoadingAtOnce = "at once";

void Show(std::string_view className);
// Shows the window with a context whose name is `contextName` (a model or scenery name).
void Show(std::string_view className, const std::string& contextName);
void Hide(std::string_view className);
bool IsShown(std::string_view className);
// Locks or unlocks a window that exists against input; one that does not is left alone.
void SetLocked(std::string_view className, bool locked);
// The rating window, once in the player's life: whichever moment comes first (the completion
// count, the second placement) asks, and none asks again, answered or not. The store keeps it
// across runs. True when it was shown now.
bool AskRating();
bool RatingAsked();
// Tells the player something went wrong (a model that cannot be opened).
void ShowMessage(const std::string& text);
// Forgets which names were reported missing (a new run).
void Reset();

} // namespace GameWindows
