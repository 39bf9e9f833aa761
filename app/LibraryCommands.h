// LibraryCommands: the command line's work on the player's own models (--import, --remove, and
// their rows of --list), on the library in the data folder's "models/".
//
// Each prints one line: the result on stdout, or the reason on stderr with exit code 1, and the
// library is left as it was. Removing a model deletes its saved progress with it.
#pragma once

#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/ModelCatalog.h"

std::filesystem::path LibraryFolder(const std::filesystem::path& dataDir);

int ImportCommand(const CommandLine& options, const std::filesystem::path& dataDir,
                  const ModelCatalog& shipped);
int RemoveCommand(const CommandLine& options, const std::filesystem::path& dataDir);

// One line per imported model, as ModelCatalog::Listing, with the scenery column "mine".
std::string ImportedListing(const std::filesystem::path& dataDir);
