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
  Module.tesseraSyncing = false; // a sync runs or waits
  Module.tesseraSync = function () {
    Module.tesseraSyncing = true;
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error('tessera: the progress could not be written to IndexedDB: ' + err);
      else Module.tesseraSyncs++;
      if (again) { again = false; Module.tesseraSync(); }
      else Module.tesseraSyncing = false;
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

// A .vox file or a picture dropped on the page becomes one of the player's models, as a drop on
// the desktop's window: each file is copied into a folder of its own under /tmp (its name kept,
// since the model is named after it) and handed to the game; one at a time, in the drop's order.
(function () {
  var count = 0, queue = Promise.resolve();
  function hasFiles(e) {
    return e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0;
  }
  function hand(file) {
    var largest = Module._tessera_largest_drop();
    if (file.size > largest) {
      console.error('error: my models: ' + file.name + ': the file is larger than ' + (largest / 1048576) + ' MiB');
      return Promise.resolve();
    }
    return file.arrayBuffer().then(function (bytes) {
      var dir = '/tmp/drops/' + (++count);
      FS.mkdirTree(dir);
      var path = dir + '/' + (file.name.replace(/[\/\\]/g, '_') || 'dropped');
      FS.writeFile(path, new Uint8Array(bytes));
      Module.ccall('tessera_file_dropped', null, ['string'], [path]);
    }).catch(function (e) {
      console.error('error: my models: ' + file.name + ': the file could not be read: ' + e);
    });
  }
  // Without this the browser would open the file in place of the game.
  document.addEventListener('dragover', function (e) {
    if (!hasFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (e) {
    if (!hasFiles(e)) return;
    e.preventDefault();
    if (!Module.calledRun) {
      console.error('error: my models: the game is still loading; drop the file again once it shows');
      return;
    }
    Array.prototype.forEach.call(e.dataTransfer.files, function (file) {
      queue = queue.then(function () { return hand(file); });
    });
  });
})();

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
