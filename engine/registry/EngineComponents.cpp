/*
 * Gathers the registration of the render, physics, audio and UI component types into one call that
 * runs them in turn.
 */
#include "engine/registry/EngineComponents.h"

#include "engine/registry/AudioComponents.h"
#include "engine/registry/PhysicsComponents.h"
#include "engine/registry/RenderComponents.h"
#include "engine/ui/UiComponents.h"

namespace engine {

void RegisterEngineComponents() {
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAudioComponents();
    ui::RegisterUiComponents();
}

} // namespace engine
