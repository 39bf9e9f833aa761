// DesktopServices: how this build answers the phone services — the reward card (or the plain
// back-end that never has a video) and the events.jsonl analytics file.
//
// The program calls InstallDesktopServices once per run, before the game asks for a video or
// sends an event, with the data folder and its --no-rewards / --no-analytics choices. A run
// that never calls it (every unit test that does not ask) gets the plain back-end and writes
// no analytics, so tests see no windows and leave no files behind.
#pragma once

#include <filesystem>

namespace engine {
class Engine;
}
class EventsFile;

struct DesktopServicesOptions {
    bool rewards = true;           // false: the plain back-end, no video ever available
    bool analytics = true;         // false: events are written nowhere
    std::filesystem::path dataDir; // where events.jsonl goes; empty writes nothing
};

void InstallDesktopServices(engine::Engine& run, const DesktopServicesOptions& options);

// What the run was given (the defaults above apply to a run without InstallDesktopServices,
// except that such a run has no rewards and no analytics).
bool RewardCardEnabled(const engine::Engine& run);
// The run's analytics file, or nullptr when events go nowhere.
EventsFile* RunEventsFile(const engine::Engine& run);
