// Runs before the game starts: the settings folder /persist lives in the browser's
// IndexedDB, read back before main() so that a reload or a new browser finds what the
// game stored. Module.brisellaPersist() writes it through; a write asked for during
// another one runs after it, and Module.brisellaPersistIdle() says when all are done.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir("/persist");
  FS.mount(IDBFS, {}, "/persist");
  addRunDependency("persist");
  // Without IndexedDB (turned off, or a private window that refuses it) the game plays on
  // from memory, and the page says once that nothing is kept.
  var storageGone = function(why) {
    Module.brisellaNoStorage = true;
    console.log("web: no storage, the game does not save: " + why);
    if (Module.brisellaNoteNoStorage) Module.brisellaNoteNoStorage();
  };
  var hasIndexedDB = false;
  try { hasIndexedDB = !!window.indexedDB; } catch (e) { hasIndexedDB = false; }
  if (!hasIndexedDB) {
    storageGone("no IndexedDB");
    removeRunDependency("persist");
  } else {
    FS.syncfs(true, function(err) {
      if (err) storageGone(err);
      removeRunDependency("persist");
    });
  }
  var busy = false, again = false;
  Module.brisellaPersist = function() {
    if (Module.brisellaNoStorage) return;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function(err) {
      busy = false;
      if (err) console.warn("web: the settings cannot be stored: " + err);
      Module.brisellaPersisted = (Module.brisellaPersisted || 0) + 1;
      if (again) { again = false; Module.brisellaPersist(); }
    });
  };
  // True once everything asked for is written.
  Module.brisellaPersistIdle = function() { return !busy && !again; };
  // A page that goes away keeps what was written last.
  window.addEventListener("pagehide", function() { Module.brisellaPersist(); });
});
