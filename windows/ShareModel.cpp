/*
 * Exports a finished model as share files without holding up the main thread. Start checks the
 * folder and loads the model from resources and prefs on the calling thread, then hands a
 * self-contained copy to a worker, which writes the files and posts the outcome back. Problems
 * found before the hand-over are reported through the callback directly, inside the call to Start.
 */
#include "windows/ShareModel.h"

#include <ctime>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Threads.h"
#include "engine/prefs/Prefs.h"
#include "engine/res/Resources.h"
#include "exporter/ExportSource.h"
#include "exporter/ModelExport.h"
#include "savedata/DateManager.h"
#include "windows/ScreenShot.h"

namespace ShareModel {

bool Finished(const std::string& model) {
    DateManager* data = DateManager::InstanceNotAutoCreate();
    // A model with no entry in the progress map counts as unfinished, as does a stored value below
    // 1.
    if (!data || model.empty()) return false;
    auto it = data->userDate.pros.find(model);
    return it != data->userDate.pros.end() && it->second >= 1;
}

std::string FileName(const std::string& model, engine::WallTime when) {
    std::string safe;
    // The bytes are read as unsigned: as signed chars, the UTF-8 bytes from 0x80 up would be
    // negative, pass the test below 0x20 and turn into "_".
    for (unsigned char c : model)
        safe += (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7F) ? '_' : char(c);
    // An empty name still gets a stem, and a leading dot is covered so that the file is not
    // hidden: ".cat" becomes "_.cat", while "a/b:c" has already become "a_b_c".
    if (safe.empty() || safe[0] == '.') safe.insert(safe.begin(), '_');
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0, hence the two additions. The time is written
    // with dashes because a colon is one of the characters replaced above.
    return fmt::format("{} {:04}-{:02}-{:02} {:02}-{:02}-{:02}.gif", safe, local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void Start(engine::Engine& run, const std::string& model, const std::filesystem::path& folder,
           std::function<void(const Result&)> done) {
    // Calls done before Start returns, so it serves only the checks ahead of the worker; once done
    // has been moved into the worker's closure this helper must not be used.
    auto fail = [&](std::string why) {
        engine::Log::Error("the model was not shared: " + why);
        Result r;
        r.error = std::move(why);
        done(r);
    };
    const std::filesystem::path dir = folder.empty() ? ScreenShot::DefaultFolder() : folder;
    if (dir.empty()) return fail("there is no pictures folder (HOME is not set)");
    auto* resources = run.Find<engine::Resources>();
    auto* prefs = run.Find<engine::Prefs>();
    if (!resources || !prefs) return fail("the game has no resources or saved data to share from");
    std::string error;
    std::optional<exporter::ExportModel> source =
        exporter::LoadFinishedModel(exporter::RunModelFiles(*resources, model), *prefs, model, &error);
    if (!source) return fail(error);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot make the folder " + dir.string() + ": " + ec.message());
    const std::filesystem::path gif = dir / FileName(model, run.clock().Now());
    // The model is moved out of the optional into shared ownership: it outlives this call, and
    // copying the closure copies a pointer, not the model.
    auto shared = std::make_shared<exporter::ExportModel>(std::move(*source));
    engine::RunOnWorker([shared, gif, done = std::move(done)] {
        Result r;
        r.gif = gif;
        r.saved = exporter::WriteShareFiles(*shared, gif.string(), &r.error);
        // The result is captured by value because the worker's local r is gone by the time the
        // main thread runs this.
        engine::PostToMainThread([r, done] {
            if (r.saved)
                engine::Log::Info("model shared to " + r.gif.string());
            else
                engine::Log::Error("the model was not shared: " + r.error);
            done(r);
        });
    });
}

} // namespace ShareModel
