// Registers the render components (MeshRenderer, Camera, Light) with the template component
// registry; fields: engine/res/README.md. Safe to call more than once.
#pragma once

namespace engine {

void RegisterRenderComponents();

} // namespace engine
