// ExportCommand: `tessera --export MODEL FILE.gif`, the finished model's shared files written
// from the command line, with no window and no game run: the GIF at FILE, the poster beside it.
// Exits 0 when both were written; 1, after one line on stderr, for a model that was never
// finished or a file that could not be written (nothing partial is left behind).
#pragma once

#include <filesystem>
#include <string>

#include "exporter/ExportSource.h"

// `files` are the model's level data and 3D model: the shipped ones or the player's own.
int RunExportCommand(const exporter::ModelFiles& files, const std::filesystem::path& dataDir,
                     const std::string& model, const std::string& file);
