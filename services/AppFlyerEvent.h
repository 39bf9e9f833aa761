// AppFlyerEvent: the attribution hooks, one operation per event the game marks. Only
// Town_Deploy is forwarded (as "Town_Deploy" with "count", on SDKManagerTest's attribution
// channel); the others are kept as the game's call sites so an attribution service can be added
// in one place, and send nothing. Stateless.
#pragma once

#include <cstdint>
#include <string>

class AppFlyerEvent {
public:
    // Completion counters.
    static void All_Completed(int32_t /*count*/) {}
    static void Town_Completed(int32_t /*count*/) {}
    static void Island_Completed(int32_t /*count*/) {}
    static void Home_Completed(int32_t /*count*/) {}
    // Model names.
    static void Town_CompleteModel_ID(const std::string& /*model*/) {}
    static void Island_CompleteModel_ID(const std::string& /*model*/) {}
    static void Home_CompleteModel_ID(const std::string& /*model*/) {}
    static void Town_DeployModel_ID(const std::string& /*model*/) {}
    static void Island_DeployModel_ID(const std::string& /*model*/) {}
    static void Home_DeployModel_ID(const std::string& /*model*/) {}
    // Placement counts, as text.
    static void ALL_Deploy(const std::string& /*count*/) {}
    static void Island_Deploy(const std::string& /*count*/) {}
    static void Home_Deploy(const std::string& /*count*/) {}
    static void Town_Deploy(const std::string& count);
    // Tool uses and rewarded-video steps.
    static void Use_Item_bomb() {}
    static void Use_Item_PaintBucket() {}
    static void Use_Item_hint() {}
    static void Item_PaintBucket_AD_Start() {}
    static void Item_PaintBucket_AD_End() {}
    static void Item_hint_AD_Start() {}
    static void Item_hint_AD_End() {}
    static void Item_bomb_AD_Start() {}
    static void Item_bomb_AD_End() {}
    static void Item_PaintBucket_5_AD_Show() {}
    static void Item_PaintBucket_5_AD_Start() {}
    static void Item_PaintBucket_5_AD_End() {}
    static void Item_hint_5_AD_Show() {}
    static void Item_hint_5_AD_Start() {}
    static void Item_hint_5_AD_End() {}
    static void Item_bomb_5_AD_Show() {}
    static void Item_bomb_5_AD_Start() {}
    static void Item_bomb_5_AD_End() {}
    static void Item_Brush_AD_Show() {}
    static void Item_Brush_AD_Start() {}
    static void Item_Brush_AD_End() {}
    static void s_replay_click() {}
    // The A/B package letter ("A" or "B").
    static void s_ABpackage_N(const std::string& /*letter*/) {}
};
