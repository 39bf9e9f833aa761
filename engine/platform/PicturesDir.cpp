/*
 * Picks the pictures folder by falling through its sources, taking a configured value only when it
 * starts with '/'. Whether the resulting folder exists is not checked.
 */
#include "engine/platform/PicturesDir.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace engine {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures".
std::string FromUserDirs(const std::filesystem::path& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    // A file that cannot be opened yields no lines and so an empty result. The first line that
    // begins with the key decides, even when its value is empty.
    while (std::getline(in, line)) {
        constexpr std::string_view key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return {};
            // Skips the 5 characters of "$HOME": with home "/home/u", "$HOME/Pictures" becomes
            // "/home/u/Pictures".
            value = home + value.substr(5);
        }
        return value;
    }
    return {};
}

} // namespace

std::filesystem::path PicturesDir() {
    const std::string home = Env("HOME");
    std::string dir = Env("XDG_PICTURES_DIR");
    if (dir.empty() || dir.front() != '/') {
        std::string config = Env("XDG_CONFIG_HOME");
        if (config.empty() || config.front() != '/') config = home.empty() ? "" : home + "/.config";
        dir = config.empty() ? "" : FromUserDirs(std::filesystem::path(config) / "user-dirs.dirs", home);
    }
    if (!dir.empty() && dir.front() == '/') return dir;
    if (home.empty()) return {};
    return std::filesystem::path(home) / "Pictures";
}

} // namespace engine
