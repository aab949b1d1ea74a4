// Runs in the page before the game starts. The game reads its assets from /assets (packed
// next to the .wasm) and keeps its data folder in /data, a folder backed by IndexedDB: it is
// read in before main() runs, and written out by the game after each stored change.
Module['arguments'] = Module['arguments'] || ['--assets', '/assets', '--data-dir', '/data'];
// "?seed=N" in the address fixes the random source (bug reports, the browser tests).
(function() {
  var seed = typeof location !== 'undefined' && /[?&]seed=(\d{1,19})(&|$)/.exec(location.search);
  if (seed) Module['arguments'].push('--seed', seed[1]);
})();
// A site's own settings: a config.json served beside the page (a JSON object) is laid over the
// packed assets/config.json, as --config FILE does on the desktop, e.g. the address of the
// services it runs. The page asks for it only when its build says the site serves one
// (Module.vormixSiteConfig); without one (or offline) the packed settings stand.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  if (typeof fetch === 'undefined' || typeof location === 'undefined') return;
  if (!Module['vormixSiteConfig']) return;
  addRunDependency('vormix-config');
  fetch('config.json', {cache: 'no-store'})
      .then(function(reply) { return reply.ok ? reply.json() : null; })
      .then(function(settings) {
        if (settings && typeof settings === 'object' && !Array.isArray(settings)) {
          FS.writeFile('/site-config.json', JSON.stringify(settings));
          Module['arguments'].push('--config', '/site-config.json');
        }
      })
      .catch(function(error) { console.warn('vormix: config.json not read: ' + error); })
      .finally(function() { removeRunDependency('vormix-config'); });
});
Module['preRun'] = [].concat(Module['preRun'], function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('vormix-data');
  FS.syncfs(true, function(error) {
    if (error) console.warn('vormix: the saved data could not be read: ' + error);
    Module['vormixDataLoaded'] = !error;
    removeRunDependency('vormix-data');
  });
});
