// AdMgr: the game's one door to rewarded videos. It asks the back-end (SDKManager) and reports
// the videos shown and clicked as analytics events.
//
// Init runs once per run, when the game's start-up has initialised the back-end; it connects the
// back-end's shown and clicked notifications to "s_video_impressions" and "s_video_click_in".
// Without a back-end (the app is quitting) no video is available and a request is dropped with a
// warning.
#pragma once

#include <functional>
#include <string>

class AdMgr {
public:
    static void Init();
    static bool IsCanPlayVideo(const std::string& scene = {});
    // Whether videos are offered at all in this run (false with the plain back-end, as with
    // --no-rewards): the game then shows no video offer anywhere. IsCanPlayVideo says whether one
    // is ready now.
    static bool OffersVideos();
    // The completion runs once, later, on the main thread: true when the player earned the reward.
    static void ShowRewardVideo(const std::string& scene, std::function<void(bool)> complete);
};
