// Files: the per-user data folder, whole-file reads and crash-safe whole-file writes.
//
// UserDataDir is the one per-user data folder of the program (saves and preferences). It follows
// the XDG base directories: $XDG_DATA_HOME/<app> when that is an absolute path, else
// ~/.local/share/<app>, where <app> may be a relative path ("Tessera/tessera"); it is created
// when missing. WriteFileAtomic writes a temporary file
// in the target's folder, flushes it to disk and renames it over the target, so a reader (or the
// next run after a crash) sees the old bytes or the new ones, never a mix. No streaming, locking or
// watching of files; the preferences store has its own database file and does not use these.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Empty (after an error line) when the folder cannot be found or created.
std::filesystem::path UserDataDir(std::string_view appName);
// None for a missing file (silently) or an unreadable one (after an error line).
std::optional<std::string> ReadFile(const std::filesystem::path& path);
// False after an error line; the target is then untouched and no temporary file is left.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

} // namespace engine
