// ?timedemo=NAME: plays the replay replays/NAME.rep served beside the page, headless and as
// fast as the page goes, and prints what `orvanto --timedemo` prints on the desktop (frames,
// seconds, frames per second, the checksum of the game state and how the world ended) to the
// browser's console. It needs no click: a timedemo has no picture and no sound.
// Loaded after orvanto-page.js, whose address rule turns ?timedemo=NAME into --timedemo NAME
// (the program's folder, where this puts the replay, is the current one).
(function () {
  var name = new URLSearchParams(location.search).get('timedemo');
  if (name === null) return;
  if (!/^[A-Za-z0-9_-]+$/.test(name)) {
    console.log('orvanto: ?timedemo takes the name of a replay in replays/, such as world1-novice-win');
    return;
  }
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('orvanto-timedemo');
    fetch('replays/' + name + '.rep').then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function (bytes) {
      FS.writeFile('/usr/games/' + name, new Uint8Array(bytes));
    }).catch(function (e) {
      console.log('orvanto: the replay replays/' + name + '.rep cannot be read: ' + e.message);
    }).finally(function () {
      removeRunDependency('orvanto-timedemo');
    });
  });
  var started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (started) started();
    // The page waits for a first click before it starts the game; a timedemo starts at once.
    var veil = document.getElementById('veil');
    if (veil) veil.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, cancelable: true}));
  };
  var closed = Module.onExit;
  Module.onExit = function (status) {
    console.log('orvanto: timedemo ended with status ' + status);
    if (closed) closed(status);
  };
})();
