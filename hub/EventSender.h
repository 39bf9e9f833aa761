// EventSender: where the game's analytics events go. The controller's call sites fill
// DicEnmy::Eventdic and hand it over with the event's name; without a sender the event is
// dropped after an Info line. The game's sender is SDKManagerTest (services/), which writes each
// event to the data folder's events.jsonl; tests put their own in its place.
#pragma once

#include <string>

#include "hub/DicEnmy.h"

class EventSender {
public:
    virtual ~EventSender() = default;
    virtual void SendEvent(const std::string& name, const AnalyticsParams& params) = 0;
};
