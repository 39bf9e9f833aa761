#include "app/BrowserLoop.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdint>
#include <system_error>

namespace {

BrowserLoop* gLoop = nullptr;
uint64_t gStored = 0; // what the data folder looked like at the last sync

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

void OneFrame(void*) {
    if (!gLoop) return;
    if (!gLoop->frame()) {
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

void RunBrowserLoop(BrowserLoop loop) {
    static BrowserLoop held;
    held = std::move(loop);
    gLoop = &held;
    gStored = FolderStamp(held.dataDir);
    // 0: at the browser's own rate (requestAnimationFrame); false: this call returns.
    emscripten_set_main_loop_arg(OneFrame, nullptr, 0, false);
}

#endif
