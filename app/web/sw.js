// Keeps the page, the program and its assets for offline starts. The build stamps in its id
// and its files, each with a digest of its content. Files live in one cache across builds,
// keyed by name and digest: an update downloads only the files whose digest changed (in a
// release their names carry the digest, so an unchanged file is never asked for again), and
// drops the ones the new build no longer lists once it takes over (the next start runs it).
const BUILD = '@BUILD@';
const FILES = @FILES@;  // [name, digest] pairs; './' is the page itself
const CACHE = 'vormix-files';
const DIGEST = 'X-Vormix-Digest';

// The cached reply of FILE when it holds the wanted digest.
async function cachedCopy(cache, [name, digest]) {
  const hit = await cache.match(name);
  return hit && hit.headers.get(DIGEST) === digest ? hit : null;
}

// Fetches FILE and stores it with its digest. A name that carries its digest never changes
// content, so the copy the page has just downloaded (in the HTTP cache) is taken; any other name
// is checked with the server first.
async function fetchInto(cache, [name, digest]) {
  const named = name.includes('.' + digest.slice(0, 12) + '.');
  const reply = await fetch(new Request(name, {cache: named ? 'force-cache' : 'no-cache'}));
  if (!reply.ok) throw new Error(name + ': HTTP ' + reply.status);
  const headers = new Headers(reply.headers);
  // The body kept is the decoded one.
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  headers.set(DIGEST, digest);
  const body = await reply.blob();
  await cache.put(name, new Response(body, {status: 200, headers}));
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const stale = [];
    for (const file of FILES) {
      if (!(await cachedCopy(cache, file))) stale.push(file);
    }
    // The page last: until every file it names is in, a start keeps the page before.
    const page = stale.filter(([name]) => name === './');
    await Promise.all(stale.filter(([name]) => name !== './').map((file) => fetchInto(cache, file)));
    await Promise.all(page.map((file) => fetchInto(cache, file)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const wanted = new Set(FILES.map(([name]) => new URL(name, self.location).href));
    for (const request of await cache.keys()) {
      if (!wanted.has(request.url)) await cache.delete(request);
    }
    // Caches of builds before files were kept across builds.
    for (const name of await caches.keys()) {
      if (name.startsWith('vormix-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The game's own files come from the cache (one consistent build); anything else, and a file
// the cache does not hold, from the network.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const page = event.request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then((cache) =>
      cache.match(page ? './' : event.request, {ignoreSearch: true})
          .then((hit) => hit || fetch(event.request))));
});
