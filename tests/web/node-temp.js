// Linked into the suites run under node (cmake/WebTests.cmake). Their temporary folders are
// named after the process id, which is always 42 under emscripten, so two runs at once (two
// checkouts testing on one machine) would share and delete each other's folders: each run gets a
// temporary folder of its own instead, removed when it ends.
if (typeof process === 'object' && typeof require === 'function') {
  Module['preRun'] = [].concat(Module['preRun'] || [], function() {
    var fs = require('fs'), os = require('os'), path = require('path');
    var folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vormix-web-tests-'));
    ENV['TMPDIR'] = folder;
    process.on('exit', function() { fs.rmSync(folder, {recursive: true, force: true}); });
  });
}
