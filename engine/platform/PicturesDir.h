// PicturesDir: the user's pictures folder, where screenshots the player takes are saved.
//
// XDG_PICTURES_DIR when it is an absolute path (from the environment, else from
// $XDG_CONFIG_HOME/user-dirs.dirs or ~/.config/user-dirs.dirs, where "$HOME/" is expanded),
// else ~/Pictures. The folder is not created here; empty when there is no home to put it in.
#pragma once

#include <filesystem>

namespace engine {

std::filesystem::path PicturesDir();

} // namespace engine
