/*
 * Passes video requests and availability questions to the current SDKManager, fetched anew on each
 * call, and turns its shown and clicked notifications into analytics events. Without a back-end
 * both questions answer false.
 */
#include "services/AdMgr.h"

#include "engine/core/Log.h"
#include "services/SDKManager.h"
#include "services/SDKManagerTest.h"

namespace {

void SendVideoEvent(const std::string& name) {
    SDKManagerTest::Instance()->SendEvent(name, AnalyticsParams{{"POS", std::string("POS")}});
}

} // namespace

void AdMgr::Init() {
    SDKManager* backEnd = SDKManager::Instance();
    // The flag lives on the back-end, so a repeated Init adds no second pair of handlers, which
    // would count each video twice, while a new back-end is still connected.
    if (!backEnd || backEnd->adMgrConnected) return;
    backEnd->adMgrConnected = true;
    backEnd->OnVideoShowed.push_back([] { SendVideoEvent("s_video_impressions"); });
    backEnd->OnVideoClicked.push_back([] { SendVideoEvent("s_video_click_in"); });
}

bool AdMgr::IsCanPlayVideo(const std::string& scene) {
    SDKManager* backEnd = SDKManager::Instance();
    return backEnd && backEnd->IsCanPlayVideo(scene);
}

bool AdMgr::OffersVideos() {
    SDKManager* backEnd = SDKManager::Instance();
    return backEnd && backEnd->OffersVideos();
}

void AdMgr::ShowRewardVideo(const std::string& scene, std::function<void(bool)> complete) {
    SDKManager* backEnd = SDKManager::Instance();
    if (!backEnd) {
        engine::Log::Warning("rewarded video " + scene + " asked for while the app quits; dropped");
        return;
    }
    backEnd->ShowRewardVideo(scene, std::move(complete));
}
