/*
 * Keeps the start-up choices as objects owned by the run and looks them up by type, so a run that
 * was given none answers false and nullptr.
 */
#include "services/DesktopServices.h"

#include <memory>

#include "engine/core/Engine.h"
#include "services/EventsFile.h"

namespace {

struct RewardChoice {
    bool card = false;
};

} // namespace

void InstallDesktopServices(engine::Engine& run, const DesktopServicesOptions& options) {
    run.Provide(std::make_unique<RewardChoice>(RewardChoice{options.rewards}));
    // Installing again with analytics off removes the file object an earlier call provided.
    if (options.analytics && !options.dataDir.empty())
        run.Provide(std::make_unique<EventsFile>(options.dataDir));
    else
        run.Remove<EventsFile>();
}

bool RewardCardEnabled(const engine::Engine& run) {
    const RewardChoice* choice = run.Find<RewardChoice>();
    return choice && choice->card;
}

EventsFile* RunEventsFile(const engine::Engine& run) {
    return run.Find<EventsFile>();
}
