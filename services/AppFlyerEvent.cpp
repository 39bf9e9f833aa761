/*
 * Forwards the count, unchanged and as text, to the attribution channel.
 */
#include "services/AppFlyerEvent.h"

#include "services/SDKManagerTest.h"

void AppFlyerEvent::Town_Deploy(const std::string& count) {
    SDKManagerTest::Instance()->SendAttributionEvent("Town_Deploy", {{"count", count}});
}
