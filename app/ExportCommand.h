// ExportCommand: `tessera --export MODEL FILE.gif`, the finished model's shared files written
// from the command line, with no window and no game run: the GIF at FILE, the poster beside it.
// Exits 0 when both were written; 1, after one line on stderr, for a model that was never
// finished or a file that could not be written (nothing partial is left behind).
#pragma once

#include <filesystem>
#include <string>

int RunExportCommand(const std::filesystem::path& resources, const std::filesystem::path& dataDir,
                     const std::string& model, const std::string& file);
