// SDKManagerTest: the analytics sender the whole game talks to (the controller's Event_sDK, the
// windows, MirelEvent and AppFlyerEvent), one per run.
//
// Every event becomes one line of the run's events file (DesktopServices.h); a run without one
// drops events silently, and no game logic waits for an event. An empty event name is refused
// with the error line "SendEvent error". The remote configuration of the A/B test has no service
// behind it on the desktop: starting the fetch gives false, GetFetchbl stays false and
// GetMapinfostr gives "mapinfo", so the start-up always takes its fallback.
#pragma once

#include <string>
#include <string_view>

#include "common/SGSingleton.h"
#include "hub/DicEnmy.h"
#include "hub/EventSender.h"

class SDKManagerTest : public SGSingleton<SDKManagerTest>, public EventSender {
public:
    static constexpr std::string_view kAttributionChannel = "attribution";
    static constexpr std::string_view kPublisherChannel = "publisher";

    std::string Mapinfostr = "mapinfo";
    bool Fetchbl = false;

    void SendEvent(const std::string& id, const AnalyticsParams& parameters) override;
    // Three texts: the event and its "des" and "stage" parameters.
    void SendEvent(const std::string& id, const std::string& des, const std::string& stage);
    // Milestones of finished models: "achieve_level" with "level" = "10" or "15".
    void LogAchieveLevelEvent(const std::string& level);
    // The marker sent when a rewarded-video offer is tapped: "ad_click", no parameters.
    void SendADClickFBEvent();

    // The attribution (AppFlyerEvent) and publisher (MirelEvent) channels.
    void SendAttributionEvent(const std::string& id, const AnalyticsParams& parameters);
    void SendPublisherEvent(const std::string& id, const AnalyticsParams& parameters);

    bool FetchRemoteConfig();
    bool GetFetchbl() const { return Fetchbl; }
    const std::string& GetMapinfostr() const { return Mapinfostr; }

private:
    void Send(const std::string& id, const AnalyticsParams& parameters, std::string_view channel);
};
