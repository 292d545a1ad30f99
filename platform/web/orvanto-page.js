// The page around the game: the click that starts it (the browser allows sound only after
// the player's first key or click, so the story waits for it too), the program's arguments
// from the address, full screen, and the editor's worlds to and from the player's disk.
// URL parameters: each ?NAME=VALUE becomes the option --NAME VALUE (?NAME alone: --NAME),
// for example ?world=3&hero=1, ?edit, ?edit=2, ?scale=sharp, ?silent.
var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.log(text); },
  onExit: function (status) { Module.orvantoClosed(status); },
};

(function () {
  var veil = document.getElementById('veil');
  var canvas = Module.canvas;
  var ready = false, clicked = false, started = false;
  var worldsFolder = '/home/web_user/.local/share/orvanto/worlds/';
  var lastWorld = '';

  function args() {
    var list = ['--windowed'];
    new URLSearchParams(location.search).forEach(function (value, name) {
      list.push('--' + name);
      if (value !== '') list.push(value);
    });
    return list;
  }
  function start() {
    if (started || !ready || !clicked) return;
    started = true;
    veil.style.display = 'none';
    canvas.focus();
    Module.callMain(args());
    // The game's loop sleeps through Asyncify: main returns for good only later, when the
    // player leaves the game (EXIT), and then the page says so.
    if (typeof Asyncify !== 'undefined' && Asyncify.currData)
      Asyncify.whenDone().then(function (status) { Module.orvantoClosed(status); });
  }
  Module.onRuntimeInitialized = function () {
    ready = true;
    start();
  };
  function firstInput(e) {
    if (clicked) return;
    clicked = true;
    e.preventDefault();
    veil.textContent = 'loading...';
    start();
  }
  veil.addEventListener('mousedown', firstInput);
  window.addEventListener('keydown', firstInput, {capture: true, once: true});

  Module.orvantoClosed = function () {
    veil.textContent = 'Orvanto has closed. Reload the page to play again.';
    veil.style.display = 'flex';
    veil.style.cursor = 'default';
  };

  // Full screen is the page's: the canvas keeps filling the browser window, whose size it then
  // takes, and the game scales its picture into it as in a window. F11 and Alt+Enter, the
  // game's own keys for it, are taken here before the game sees them.
  function toggleFullscreen() {
    var done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    if (done && done.catch) done.catch(function () {});  // refused: the page stays as it is
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  window.addEventListener('keydown', function (e) {
    if (!started || !(e.key === 'F11' || (e.key === 'Enter' && e.altKey))) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (!e.repeat) toggleFullscreen();
  }, {capture: true});
  window.addEventListener('keyup', function (e) {
    if (started && (e.key === 'F11' || (e.key === 'Enter' && e.altKey))) e.stopImmediatePropagation();
  }, {capture: true});

  // The world the editor saved last, to download; any world written into the worlds folder.
  Module.orvantoWrote = function (path) {
    if (path.indexOf(worldsFolder) === 0 && /\.(txt|wld)$/i.test(path)) lastWorld = path;
  };
  document.getElementById('download-world').addEventListener('click', function () {
    var path = lastWorld;
    if (!path) {
      var names = [];
      try { names = FS.readdir(worldsFolder).filter(function (n) { return /\.(txt|wld)$/i.test(n); }); } catch (e) {}
      if (names.length === 0) { alert('The editor has saved no world yet.'); return; }
      names.sort();
      path = worldsFolder + names[names.length - 1];
    }
    var bytes = FS.readFile(path);
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    a.download = path.substring(path.lastIndexOf('/') + 1);
    document.body.appendChild(a);
    a.click();
    a.remove();
    canvas.focus();
  });

  var input = document.getElementById('world-file');
  document.getElementById('open-world').addEventListener('click', function () { input.click(); });
  input.addEventListener('change', function () {
    var file = input.files[0];
    input.value = '';
    if (!file) return;
    // Only a plain file name, kept inside the worlds folder.
    var name = file.name.replace(/[^A-Za-z0-9._ -]/g, '_').replace(/^\.+/, '');
    if (!/\.(txt|wld)$/i.test(name)) name += '.txt';
    file.arrayBuffer().then(function (buffer) {
      FS.mkdirTree(worldsFolder);
      FS.writeFile(worldsFolder + name, new Uint8Array(buffer));
      Module.orvantoFileWritten(worldsFolder + name);
      alert('"' + name + '" is in your worlds folder: the editor opens it by that name ' +
            '(or start the editor on it: ?edit=' + encodeURIComponent(name) + ').');
      canvas.focus();
    });
  });
})();
