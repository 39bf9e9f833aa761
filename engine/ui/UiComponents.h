// Registers the UI component types with the template component registry, so that templates under
// "UIPrefabs/" can describe UI trees (fields: engine/ui/README.md). Safe to call more than once.
#pragma once

namespace engine::ui {

void RegisterUiComponents();

} // namespace engine::ui
