// Registers the UI component types with the template component registry, so that templates under
// "UIPrefabs/" can describe UI trees (fields: engine/ui/README.md). Safe to call more than once.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/res/TemplateContext.h"

namespace engine::ui {

class Text;

void RegisterUiComponents();

// The Text fields, for labels built on Text (a localised label registers its own type and adds
// its key on top of these).
void LoadTextFields(Text& text, const nlohmann::json& fields, TemplateContext& ctx);
void SaveTextFields(const Text& text, nlohmann::json& fields);

} // namespace engine::ui
