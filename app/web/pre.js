// Runs in the page before the game starts. The game reads its assets from /assets (packed
// next to the .wasm) and keeps its data folder in /data, a folder backed by IndexedDB: it is
// read in before main() runs, and written out by the game after each stored change.
Module['arguments'] = Module['arguments'] || ['--assets', '/assets', '--data-dir', '/data'];
// "?seed=N" in the address fixes the random source (bug reports, the browser tests).
(function() {
  var seed = typeof location !== 'undefined' && /[?&]seed=(\d{1,19})(&|$)/.exec(location.search);
  if (seed) Module['arguments'].push('--seed', seed[1]);
})();
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('vormix-data');
  FS.syncfs(true, function(error) {
    if (error) console.warn('vormix: the saved data could not be read: ' + error);
    Module['vormixDataLoaded'] = !error;
    removeRunDependency('vormix-data');
  });
});
