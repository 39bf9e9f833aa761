/*
 * Turns one finished model into its shared files. The saved data comes first, because
 * LoadFinishedModel reads the player's progress from it; the loaded source then goes to
 * WriteShareFiles. Each step that fails returns through one lambda, which prints the reason and
 * gives 1, so the success line is reached only when all of them worked.
 */
#include "app/ExportCommand.h"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "engine/prefs/Prefs.h"
#include "exporter/ExportSource.h"

int RunExportCommand(const exporter::ModelFiles& files, const std::filesystem::path& dataDir,
                     const std::string& model, const std::string& file) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "tessera: %s\n", message.c_str());
        return 1;
    };
    // The time covers opening the saved data and loading the model as well as writing the files.
    const auto started = std::chrono::steady_clock::now();
    // A folder without saved data has finished nothing; opening it would make an empty store.
    std::error_code ec;
    std::unique_ptr<engine::Prefs> prefs = std::filesystem::exists(dataDir / engine::Prefs::kFileName, ec)
                                               ? engine::Prefs::Open(dataDir)
                                               : engine::Prefs::OpenInMemory();
    if (!prefs) return fail("the saved data in " + dataDir.string() + " cannot be opened");
    std::string error;
    std::optional<exporter::ExportModel> source = exporter::LoadFinishedModel(files, *prefs, model, &error);
    if (!source) return fail(error);
    // Only the success line uses this path; WriteShareFiles is given the GIF's path alone.
    const std::string poster = exporter::PosterPathFor(file);
    if (!exporter::WriteShareFiles(*source, file, &error)) return fail(error);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s\n",
                fmt::format("exported \"{}\" to {} and {} in {:.0f} ms", model, file, poster, ms).c_str());
    return 0;
}
