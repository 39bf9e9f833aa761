// Checks the window templates under "UIPrefabs/" against the code that uses them, so that a
// template edited apart from its window class (a renamed button, a moved panel) is caught by a
// test rather than by a player.
//
// What it checks: every template file under "UIPrefabs/" builds without an error line (and, when
// strict, without a warning line: an unknown component type, a bad field); the UI root template
// has the children the manager looks up (a child with a Canvas, and "UICamera"); each window class
// given has a template path that loads, and every path in its UINodePaths names a node of it.
// Each problem is one line of text naming the template. The caller's run needs its Resources and
// every component type the templates use registered; nothing built here outlives the call.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ui/UIWindowRegistry.h"

namespace engine {
class Engine;
class Resources;
} // namespace engine

// Resource paths of every template file under "UIPrefabs/", subfolders included, sorted.
std::vector<std::string> ListWindowTemplates(const engine::Resources& resources);

std::vector<std::string> CheckWindowContent(engine::Engine& run,
                                            std::span<const UIWindowClass* const> classes, bool strict);
