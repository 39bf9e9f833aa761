#include "app/BrowserLoop.h"

#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "modelmaker/ModelMaker.h"

namespace {

BrowserLoop* gLoop = nullptr;
uint64_t gStored = 0;                        // what the data folder looked like at the last sync
std::vector<std::filesystem::path> gDropped; // the page's copies of dropped files, until imported

// Changes whenever a file of the folder is written, made or removed.
uint64_t FolderStamp(const std::filesystem::path& dir) {
    uint64_t stamp = 1469598103934665603ull;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        std::error_code fileEc;
        auto size = it->file_size(fileEc);
        auto time = it->last_write_time(fileEc).time_since_epoch().count();
        for (uint64_t part : {uint64_t(std::hash<std::string>{}(it->path().filename().string())),
                              uint64_t(size), uint64_t(time)})
            stamp = (stamp ^ part) * 1099511628211ull;
    }
    return stamp;
}

void SyncIfStored() {
    uint64_t now = FolderStamp(gLoop->dataDir);
    if (now == gStored) return;
    gStored = now;
    // The page's script queues a second sync behind one still running.
    EM_ASM({
        if (Module.tesseraSync) Module.tesseraSync();
    });
}

// The frame after a drop has imported it (its events are pumped first): the page's copy goes.
void RemoveDropped() {
    for (const std::filesystem::path& file : std::exchange(gDropped, {})) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        std::filesystem::remove(file.parent_path(), ec); // its own folder, once empty
    }
}

void OneFrame(void*) {
    if (!gLoop) return;
    const bool more = gLoop->frame();
    RemoveDropped();
    if (!more) {
        emscripten_cancel_main_loop();
        SyncIfStored();
        if (gLoop->ended) gLoop->ended();
        gLoop = nullptr;
        return;
    }
    SyncIfStored();
}

} // namespace

// Called by the page on visibilitychange and pagehide.
extern "C" EMSCRIPTEN_KEEPALIVE void tessera_page_hidden(int hidden) {
    if (!gLoop) return;
    if (gLoop->hidden) gLoop->hidden(hidden != 0);
    SyncIfStored();
}

// Called by the page with a file dropped on it, copied into the file system: the game takes it
// as it takes a file dropped on the desktop's window (SdlHost's drop queue), in the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void tessera_file_dropped(const char* path) {
    gDropped.emplace_back(path);
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(path);
    if (SDL_PushEvent(&event) != 1) {
        engine::Log::Error(std::string("my models: the dropped file could not be queued: ") + SDL_GetError());
        SDL_free(event.drop.file);
        return;
    }
    gStored = 0; // the imported model is synced after that frame, whatever the folder's times say
}

// The largest file the model maker takes: the page reads no larger one into memory.
extern "C" EMSCRIPTEN_KEEPALIVE double tessera_largest_drop() {
    return double(kMaxFileBytes);
}

void RunBrowserLoop(BrowserLoop loop) {
    static BrowserLoop held;
    held = std::move(loop);
    gLoop = &held;
    gStored = FolderStamp(held.dataDir);
    // 0: at the browser's own rate (requestAnimationFrame); false: this call returns.
    emscripten_set_main_loop_arg(OneFrame, nullptr, 0, false);
}

#endif
