// ShareModel: the finish window's Share. A finished model's time-lapse GIF and its poster go into
// the pictures folder's "Tessera/" (where screenshots go), named by the model and the local date
// and time ("Windmill 2027-01-02 20-37-12.gif", a ".png" beside it). The saved data is read on the
// main thread; the files are drawn and written on a worker, and the answer comes back to the main
// thread. A write that fails leaves no file (exporter/), and says why.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Clock.h"

namespace engine {
class Engine;
}

namespace ShareModel {

struct Result {
    bool saved = false;
    std::filesystem::path gif; // where it went
    std::string error;
};

// Whether the saved progress of the model says it is finished.
bool Finished(const std::string& model);
// The model's file name for a moment: characters that a folder name cannot hold become "_".
std::string FileName(const std::string& model, engine::WallTime when);

// Starts the share into `folder` (empty: the pictures folder's "Tessera"); `done` runs on the main
// thread with the outcome, unless the run ends first; when nothing can be started (a model never
// finished, no pictures folder) it runs at once with the reason.
void Start(engine::Engine& run, const std::string& model, const std::filesystem::path& folder,
           std::function<void(const Result&)> done);

} // namespace ShareModel
