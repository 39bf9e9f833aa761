/*
 * Keeps one current back-end per run and carries a video's result from the request to its
 * completion on the main thread. Creation, adoption, quitting and teardown change the same static
 * state under one lock, which has to be recursive: adding the component inside Instance() runs
 * Awake, which locks again. A request stores its completion, and the result returns a frame later
 * through whichever back-end is current by then.
 */
#include "services/SDKManager.h"

#include "common/DelayedActionRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Threads.h"
#include "services/DesktopServices.h"
#include "services/RewardCard.h"

using engine::Log;

SDKManager* SDKManager::Instance() {
    std::lock_guard lock(lock_);
    if (gameIsQuitting) {
        Log::Warning("[Singleton] Instance 'SDKManager' singleton already destroyed! returning null.");
        return nullptr;
    }
    if (instance_) return instance_;
    engine::Engine* run = engine::Engine::TryCurrent();
    if (!run) return nullptr;
    if (SDKManager* existing = run->scene().FindObjectOfType<SDKManager>()) {
        Adopt(existing);
        return instance_;
    }
    engine::Node* node = run->scene().CreateNode(kNodeName);
    node->SetDontDestroyOnLoad(true);
    if (RewardCardEnabled(*run))
        node->AddComponent<RewardCard>(); // its Awake adopts it
    else
        node->AddComponent<SDKManager>();
    return instance_;
}

void SDKManager::Adopt(SDKManager* manager) {
    instance_ = manager;
    engine::Engine* run = engine::Engine::TryCurrent();
    // One teardown per run: adopting a second back-end in the same run, say after the first was
    // destroyed, finds boundRun_ already equal and registers nothing more.
    if (!run || boundRun_ == run) return;
    boundRun_ = run;
    // A run that ends (quitting or not) leaves nothing for the next one in this process.
    run->AddTeardown([] {
        std::lock_guard teardownLock(lock_);
        gameIsQuitting = false;
        instance_ = nullptr;
        boundRun_ = nullptr;
    });
}

SDKManager* SDKManager::InstanceNotAutoCreate() {
    std::lock_guard lock(lock_);
    return instance_;
}

void SDKManager::Awake() {
    mainThread_ = std::this_thread::get_id();
    std::lock_guard lock(lock_);
    if (!instance_ && !gameIsQuitting) Adopt(this);
}

void SDKManager::OnDestroy() {
    std::lock_guard lock(lock_);
    if (instance_ == this) instance_ = nullptr;
}

void SDKManager::OnApplicationQuit() {
    std::lock_guard lock(lock_);
    gameIsQuitting = true;
}

void SDKManager::InitSDKManager(std::function<void()> done) {
    if (done) done();
}

bool SDKManager::IsCanPlayVideo(const std::string& /*scene*/) {
    return false;
}

void SDKManager::ShowRewardVideo(const std::string& scene, std::function<void(bool)> complete) {
    // Callers test IsCanPlayVideo first; one that does not still hears "not watched", later.
    Log::Info("rewarded video " + scene + ": none in this build");
    PlayVideoComplete = std::move(complete);
    DeliverVideoResultLater(false);
}

void SDKManager::DeliverVideoResultLater(bool watched) {
    // The callback looks the manager up again instead of capturing this, so a back-end destroyed
    // in the meantime is not touched; the result then goes to its successor or is dropped.
    DelayedActionRunner::Instance()->DelayedActionFrames(1, [watched] {
        if (SDKManager* manager = SDKManager::InstanceNotAutoCreate()) manager->DeliverVideoResult(watched);
    });
}

void SDKManager::DeliverVideoResult(bool watched) {
    if (std::this_thread::get_id() != mainThread_) {
        engine::PostToMainThread([watched] {
            if (SDKManager* manager = SDKManager::InstanceNotAutoCreate())
                manager->DeliverVideoResult(watched);
        });
        return;
    }
    // The slot is emptied before the call, so a completion that requests another video can fill it
    // again without having it wiped afterwards.
    std::function<void(bool)> complete = std::move(PlayVideoComplete);
    PlayVideoComplete = nullptr;
    if (complete) complete(watched);
}

void SDKManager::RaiseVideoShowed() {
    // Loops over a copy, so a listener may add or remove listeners while it runs.
    for (const auto& listener : std::vector(OnVideoShowed))
        if (listener) listener();
}

void SDKManager::RaiseVideoClicked() {
    for (const auto& listener : std::vector(OnVideoClicked))
        if (listener) listener();
}
