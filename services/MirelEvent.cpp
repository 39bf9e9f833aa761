/*
 * Turns each call into an event name with its parameters and hands it to SDKManagerTest through
 * Send. Numbers stay numbers: the time goes out as a floating value and the amounts as integers.
 */
#include "services/MirelEvent.h"

#include "services/SDKManagerTest.h"

namespace {

void Send(const std::string& name, const AnalyticsParams& parameters) {
    SDKManagerTest::Instance()->SendPublisherEvent(name, parameters);
}

// Shared by the prop and coin events, so a prop's amount also travels as "coin_num":
// Prop_Consume(1, "bomb", "stage") sends coin_num 1, product_type "bomb" and origin "stage".
AnalyticsParams Coins(int64_t n, const std::string& type, const std::string& origin) {
    return {{"coin_num", n}, {"product_type", type}, {"origin", origin}};
}

} // namespace

void MirelEvent::Game_Start(const std::string& stage) {
    Send("game_start", {{"stage", stage}});
}

void MirelEvent::Game_Finish(const std::string& stage, double time) {
    Send("game_finish", {{"stage", stage}, {"time", time}});
}

void MirelEvent::Game_Scene_Start(const std::string& stage) {
    Send("game_scene_start", {{"stage", stage}});
}

void MirelEvent::Game_Scene_Finish(const std::string& stage) {
    Send("game_scene_finish", {{"stage", stage}});
}

void MirelEvent::Prop_Obtain(int64_t n, const std::string& type, const std::string& origin) {
    Send("prop_obtain", Coins(n, type, origin));
}

void MirelEvent::Prop_Consume(int64_t n, const std::string& type, const std::string& origin) {
    Send("prop_consume", Coins(n, type, origin));
}

void MirelEvent::Obtain_Coin(int64_t n, const std::string& type, const std::string& origin) {
    Send("obtain_coin", Coins(n, type, origin));
}
