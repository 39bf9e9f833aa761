// MirelEvent: the publisher's events, each a name and its parameters, sent on the publisher
// channel of SDKManagerTest. Stateless.
#pragma once

#include <cstdint>
#include <string>

class MirelEvent {
public:
    static void Game_Start(const std::string& stage);
    static void Game_Finish(const std::string& stage, double time);
    static void Game_Scene_Start(const std::string& stage);
    static void Game_Scene_Finish(const std::string& stage);
    static void Prop_Obtain(int64_t n, const std::string& type, const std::string& origin);
    static void Prop_Consume(int64_t n, const std::string& type, const std::string& origin);
    static void Obtain_Coin(int64_t n, const std::string& type, const std::string& origin);
};
