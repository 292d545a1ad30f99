// The page's side of the program, run before main (emcc --pre-js). The game's data is at
// /usr/share/orvanto and the program "in" /usr/games, as installed on a desktop; the player's
// folder /home/web_user (settings, saves, high scores, key bindings, the editor's worlds) is
// kept in IndexedDB: read before main starts, written back after every file the game writes.
Module['noInitialRun'] = true;
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdirTree('/usr/games');
  FS.chdir('/usr/games');
  FS.mkdirTree('/home/web_user');
  FS.mount(IDBFS, {}, '/home/web_user');
  addRunDependency('orvanto-storage');
  FS.syncfs(true, function (err) {
    if (err) console.warn('orvanto: the browser storage could not be read: ' + err);
    removeRunDependency('orvanto-storage');
  });
});

// One copy to IndexedDB at a time; writes that come meanwhile are gathered into one more.
(function () {
  var busy = false, again = false;
  function copy() {
    busy = true;
    again = false;
    FS.syncfs(false, function (err) {
      if (err) console.warn('orvanto: the browser storage could not be written: ' + err);
      busy = false;
      if (again) copy();
      else if (Module['orvantoStored']) Module['orvantoStored']();
    });
  }
  Module['orvantoFileWritten'] = function (path) {
    if (Module['orvantoWrote']) Module['orvantoWrote'](path);
    if (busy) again = true;
    else copy();
  };
})();
