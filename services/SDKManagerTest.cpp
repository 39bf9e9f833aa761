/*
 * Funnels every kind of analytics event into Send, which appends it to the run's events file with
 * the run's clock and a channel; ordinary game events pass an empty channel.
 */
#include "services/SDKManagerTest.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/DesktopServices.h"
#include "services/EventsFile.h"

void SDKManagerTest::SendEvent(const std::string& id, const AnalyticsParams& parameters) {
    Send(id, parameters, {});
}

void SDKManagerTest::SendEvent(const std::string& id, const std::string& des, const std::string& stage) {
    // An empty des or stage is still passed on, as a parameter with an empty value.
    Send(id, {{"des", des}, {"stage", stage}}, {});
}

void SDKManagerTest::LogAchieveLevelEvent(const std::string& level) {
    Send("achieve_level", {{"level", level}}, {});
}

void SDKManagerTest::SendADClickFBEvent() {
    Send("ad_click", {}, {});
}

void SDKManagerTest::SendAttributionEvent(const std::string& id, const AnalyticsParams& parameters) {
    Send(id, parameters, kAttributionChannel);
}

void SDKManagerTest::SendPublisherEvent(const std::string& id, const AnalyticsParams& parameters) {
    Send(id, parameters, kPublisherChannel);
}

bool SDKManagerTest::FetchRemoteConfig() {
    return false;
}

void SDKManagerTest::Send(const std::string& id, const AnalyticsParams& parameters,
                          std::string_view channel) {
    // The name is checked before the run, so an empty one is logged even when there is no run to
    // record it.
    if (id.empty()) {
        engine::Log::Error("SendEvent error");
        return;
    }
    engine::Engine* run = engine::Engine::TryCurrent();
    if (!run) return;
    if (EventsFile* file = RunEventsFile(*run)) file->Append(run->clock(), id, parameters, channel);
}
