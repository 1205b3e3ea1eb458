// The service worker: after one visit the page starts and draws with no network. Every file of the
// site is kept in one cache per build, named by the build's version, a hash over the site's files
// that tools/bundle.mjs writes below together with each file's own digest. The page asks for every
// file but itself with ?v=VERSION, so that a page of one build is only ever answered with that
// build's files:
//   - navigations go to the network first, so that a new build is seen on the next load, and to this
//     build's copy of the page when the network fails;
//   - a file of this build comes from this build's cache; a file of another build (a new page that
//     the network gave while this worker still runs) from whichever cache holds it, else the network.
// A new worker takes over at once and deletes the caches of other builds: a page still running an
// old build has all its files already (the engine is loaded at start-up), and an old page still
// starting that gets a new build's engine under the old name is stopped by the engine's own check
// (engine-pre.js) and says to reload.
'use strict';

const version = '@ORMELIN_BUILD@';
const files = '@ORMELIN_FILES@'; // [[url, sha-256 in hex], ...], the page itself first
const cacheName = `ormelin ${version} ${self.registration.scope}`;
const isOurs = (name) => name.startsWith('ormelin ') && name.endsWith(` ${self.registration.scope}`);

const hex = (buffer) => Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');

// The whole build or nothing: a file whose digest is not this build's (a host half way through an
// update) fails the install, and the next visit tries again.
async function keepThisBuild() {
  const cache = await caches.open(cacheName);
  try {
    await Promise.all(
      files.map(async ([url, digest]) => {
        const response = await fetch(url, {cache: 'no-cache'});
        if (!response.ok) throw new Error(`${url}: ${response.status}`);
        const body = await response.clone().arrayBuffer();
        if (hex(await crypto.subtle.digest('SHA-256', body)) !== digest) throw new Error(`${url} is of another build`);
        await cache.put(url, response);
      }),
    );
  } catch (error) {
    await caches.delete(cacheName);
    throw error;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepThisBuild().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) if (isOurs(name) && name !== cacheName) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

async function pageFromNetwork(request) {
  try {
    return await fetch(request);
  } catch (error) {
    const page = await caches.match(files[0][0], {cacheName});
    if (page) return page;
    throw error;
  }
}

async function keptFile(request) {
  const kept =
    new URL(request.url).searchParams.get('v') === version
      ? await caches.match(request, {cacheName})
      : await caches.match(request);
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const {request} = event;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  if (request.mode === 'navigate') event.respondWith(pageFromNetwork(request));
  else if (new URL(request.url).searchParams.has('v')) event.respondWith(keptFile(request));
});
