/*
 * Ends the run once the player confirms closing the game.
 */
#include "windows/Panel_Quit.h"

#include "engine/core/Engine.h"

void Panel_Quit::OnConfirm() {
    engine::Engine::Current().Quit();
}
