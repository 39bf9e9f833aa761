// SDKManager: the rewarded-video back-end, one per run, reached through Instance().
//
// Instance() takes a class-wide lock: once the app has started quitting it gives nullptr with a
// warning; otherwise it adopts a back-end already in the scene (one added while there is none
// adopts itself) or creates the node
// "(singleton)SDKManager" (kept across scene changes) with the back-end the run chose (see
// DesktopServices.h): the reward card, or this plain class, which never has a video. A video's
// outcome goes to the one PlayVideoComplete slot, which is cleared before it is called, on the
// main thread; a result reported from another thread is posted there. A new request replaces a
// pending completion, which is then never called. Banner and interstitial slots exist for the
// game's call sites and are never raised here.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"

class SDKManager : public engine::Component {
public:
    static constexpr const char* kNodeName = "(singleton)SDKManager";

    static SDKManager* Instance();
    static SDKManager* InstanceNotAutoCreate();
    // Becomes true when the app quits; the next run starts with it false again.
    static inline bool gameIsQuitting = false;

    // Completion slots.
    std::function<void(bool)> PlayVideoComplete;
    std::function<void(bool)> CloseVideo;
    std::function<void()> InterstitialDidShow;
    std::function<void()> VideoReady;
    // Notification lists: every listener hears each video shown or clicked.
    std::vector<std::function<void()>> OnVideoShowed;
    std::vector<std::function<void()>> OnVideoClicked;

    // Prepares the back-end; `done` runs once it is ready (here at once, on the calling thread).
    void InitSDKManager(std::function<void()> done);

    virtual bool IsCanPlayVideo(const std::string& scene);
    // Whether this back-end ever has a video: false for the plain one, so the game offers none.
    virtual bool OffersVideos() const { return false; }
    virtual void ShowRewardVideo(const std::string& scene, std::function<void(bool)> complete);

    // The pending video ended: true when it was watched to the end. Runs and clears
    // PlayVideoComplete on the main thread; nothing happens when no video is pending.
    void DeliverVideoResult(bool watched);
    bool HasPendingVideo() const { return bool(PlayVideoComplete); }

    // AdMgr has connected its events to this back-end (so a second Init adds nothing).
    bool adMgrConnected = false;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
    // DeliverVideoResult one frame from now, so a completion never runs inside its own request.
    void DeliverVideoResultLater(bool watched);
    void RaiseVideoShowed();
    void RaiseVideoClicked();

private:
    static void Adopt(SDKManager* manager);

    std::thread::id mainThread_ = std::this_thread::get_id();
    static inline SDKManager* instance_ = nullptr;
    static inline const void* boundRun_ = nullptr;
    static inline std::recursive_mutex lock_;
};
