// BrowserLoop: the frame loop where the browser owns it (the web build's one platform seam there).
//
// The page calls for a frame at each of its animation frames (emscripten_set_main_loop_arg); a
// frame that returns false ends the loop and runs `ended`. After each frame, when a file of the
// data folder changed (the store wrote), the folder is copied to the browser's IndexedDB, so a
// reload or a closed tab keeps what the desktop would keep. When the page is hidden (another tab,
// the phone's home screen, closing the tab) `hidden(true)` runs at once, since no frame comes then:
// the game stores as when a desktop window loses focus, and the folder is synced right after.
// A file dropped on the page (web/pre.js copies it under /tmp) reaches the game as an SDL drop,
// the desktop window's own path, and its copy is removed after the frame that imported it.
// Only in the browser build; the desktop's loop is Program's own.
#pragma once

#ifdef __EMSCRIPTEN__

#include <filesystem>
#include <functional>

struct BrowserLoop {
    std::function<bool()> frame;
    std::function<void()> ended;
    std::function<void(bool)> hidden;
    std::filesystem::path dataDir;
};

// Returns at once; the frames come from the browser.
void RunBrowserLoop(BrowserLoop loop);

#endif
