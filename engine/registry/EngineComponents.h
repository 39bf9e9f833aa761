// engine/registry: makes the engine's own component types usable from template files — the
// renderers, cameras and lights, the colliders, the audio source and the UI widgets — and holds
// how their fields name meshes, materials, textures and clips (AssetRefs.h).
//
// It sits above engine/res and the modules whose types it registers, so none of them depends on
// another for it. The host calls RegisterEngineComponents() for every run; the game's own types
// (the voxel controller, the localised label) are registered by their modules. Field reference:
// engine/res/README.md ("Engine components") and engine/ui/README.md.
#pragma once

namespace engine {

// Render, physics, audio and UI types. Safe to call more than once.
void RegisterEngineComponents();

} // namespace engine
