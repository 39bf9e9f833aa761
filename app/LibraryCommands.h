// LibraryCommands: the command line's work on the player's own models (--import, --remove), on
// the library in the data folder's "models/". --list shows them with the scenery kLibraryScenery.
//
// Each prints one line: the result on stdout, or the reason on stderr with exit code 1, and the
// library is left as it was. Removing a model deletes its saved progress with it.
#pragma once

#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/ModelCatalog.h"
#include "engine/core/Engine.h"
#include "modelmaker/ModelLibrary.h"

inline constexpr std::string_view kLibraryScenery = "mine";

std::filesystem::path LibraryFolder(const std::filesystem::path& dataDir);

int ImportCommand(const CommandLine& options, const std::filesystem::path& dataDir,
                  const ModelCatalog& shipped);
int RemoveCommand(const CommandLine& options, const std::filesystem::path& dataDir);

// A file dropped on the window or imported by a script while the game runs: made and added to the
// library, joined to the running game (resources, tables, thumbnail, model file; the menu is built
// afresh when next shown) and opened when the menu is where the player is. The message is the
// one-line outcome either way.
bool ImportWhilePlaying(engine::Engine& run, ModelLibrary& library, const TakenNames& shipped,
                        const std::filesystem::path& file, std::string& message);
