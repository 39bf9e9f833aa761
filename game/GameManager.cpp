/*
 * Hands out the records held by the DateManager singleton, looked up afresh on every call. The
 * accessors return references, so a caller's change lands in the manager's own record, and
 * Instance() must not be null when they are called.
 */
#include "game/GameManager.h"

#include "savedata/DateManager.h"

Currency& GameManager::GetUserDate() {
    return DateManager::Instance()->currency;
}
UserDate& GameManager::GetuserDate() {
    return DateManager::Instance()->userDate;
}
TimeforGame& GameManager::GetimeforGame() {
    return DateManager::Instance()->timeforGame;
}
Guide& GameManager::GetGuide() {
    return DateManager::Instance()->guide;
}
CreatModel& GameManager::GetCreateModel() {
    return DateManager::Instance()->creatModel;
}
std::vector<std::string>& GameManager::GetUsesingName() {
    return GetCreateModel().usingNames;
}
// Reads the live record, so a change to the flag shows at the next call.
bool GameManager::IsGuid() {
    return GetuserDate().IsGuide;
}
bool GameManager::GetProp() {
    return GetuserDate().PropGuide;
}
void GameManager::SaveGuide() {
    DateManager::Instance()->SetGuide();
}
