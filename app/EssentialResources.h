// EssentialResources: what the game cannot start without, checked before anything opens.
//
// The table file "Config.bytes" must be present and pass its header check (its checksum covers
// every byte after the header, so one changed byte fails it), and the templates of the UI root, of
// every window the game shows and of the items those windows are filled with must be present and
// read as JSON objects. Without them the game
// would run on an empty gallery or a blank screen, so a start stops with one clear message
// instead. Models, level data and sounds are not checked here: each one that fails is reported
// where it is used, and the rest of the game goes on.
#pragma once

#include <filesystem>
#include <string>

// "" when the resources root holds everything essential; otherwise the message for the player.
std::string CheckEssentialResources(const std::filesystem::path& resources);
