// Temporary definitions while the colouring game's files are written.
#include "game/GameManager.h"
#include "game/SceneBox.h"

void GameManager::Update() {}
void GameManager::OnApplicationPause(bool) {}
void GameManager::OnApplicationQuit() {}
void GameManager::OnDestroy() {
    ComponentSingleton<GameManager>::OnDestroy();
}
