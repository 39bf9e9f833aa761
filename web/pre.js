// Runs inside the game's module before main: the saves folder kept in the browser's IndexedDB,
// the page's script file, and the sync after each store (called by the game, app/BrowserLoop).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.FONTCONFIG_FILE = '/etc/fonts/fonts.conf';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tessera-saves');
  FS.syncfs(true, function (err) {
    if (err) console.error('tessera: the saved progress could not be read from IndexedDB: ' + err);
    removeRunDependency('tessera-saves');
  });
  var script = Module.tesseraScript;
  if (script) {
    addRunDependency('tessera-script');
    fetch(script.url)
      .then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.text();
      })
      .then(function (text) { FS.writeFile(script.file, text); })
      .catch(function (e) { console.error('tessera: the script ' + script.url + ' could not be fetched: ' + e); })
      .finally(function () { removeRunDependency('tessera-script'); });
  }
});

// One sync at a time; a store during a sync is synced right after it.
(function () {
  var running = false, again = false;
  Module.tesseraSyncs = 0;
  Module.tesseraSync = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error('tessera: the progress could not be written to IndexedDB: ' + err);
      else Module.tesseraSyncs++;
      if (again) { again = false; Module.tesseraSync(); }
    });
  };
})();

// A hidden page gets no frames: the game stores at once, as a desktop window losing focus does.
document.addEventListener('visibilitychange', function () {
  if (Module._tessera_page_hidden) Module._tessera_page_hidden(document.visibilityState === 'hidden' ? 1 : 0);
});
window.addEventListener('pagehide', function () {
  if (Module._tessera_page_hidden) Module._tessera_page_hidden(1);
});

// Browsers start sound only after a gesture. SDL's Web Audio backend asks for this helper, which
// this emscripten does not have yet: the context resumes at the first key, click or touch.
// eslint-disable-next-line no-unused-vars
function autoResumeAudioContext(context) {
  ['keydown', 'mousedown', 'touchstart', 'pointerdown'].forEach(function (event) {
    document.addEventListener(event, function resume() {
      if (context.state === 'suspended') context.resume();
      document.removeEventListener(event, resume, true);
    }, true);
  });
}
