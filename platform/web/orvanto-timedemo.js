// ?timedemo=NAME: plays the replay NAME of the page's data (/usr/share/orvanto/replays/NAME.rep:
// the golden replays of the tests and the novice's world1-novice-win and world1-novice-loss)
// headless and as fast as the page goes, and prints what `orvanto --timedemo` prints on the
// desktop (frames, seconds, frames per second, the checksum of the game state and how the
// world ended) to the browser's console, then "orvanto: timedemo ended with status N".
// It needs no click: a timedemo has no picture and no sound. A path (?timedemo=/usr/...)
// is played as it is. Loaded after orvanto-page.js, which turns ?timedemo=X into --timedemo X
// (relative to the program's folder, where a bare name is linked to its replay).
(function () {
  var name = new URLSearchParams(location.search).get('timedemo');
  if (name === null) return;
  var folder = '/usr/share/orvanto/replays/';
  var started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (/^[A-Za-z0-9_-]+$/.test(name)) {
      if (FS.analyzePath(folder + name + '.rep').exists) {
        FS.symlink(folder + name + '.rep', '/usr/games/' + name);
      } else {
        var names = [];
        try { names = FS.readdir(folder).filter(function (n) { return /\.rep$/.test(n); }); } catch (e) {}
        console.log('orvanto: no replay ' + name + ' in the page; there are ' +
                    (names.map(function (n) { return n.slice(0, -4); }).join(', ') || 'none'));
      }
    }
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
