// Keeps one build of the game for offline play. scripts/build-web.sh fills in the build's files
// with their SHA-256 and names the cache after all of them together, so a new build is a new cache.
// The new worker waits until no page of the old build is open (no skipWaiting), and each worker
// answers only from its own cache: a running page never gets files of two builds.
"use strict";
const kFiles = @FILES@;
const kCache = "ice-island-@VERSION@";

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// A file whose bytes are not the ones this build lists (a server half-way through an update)
// fails the install; the old build stays in charge and the next visit tries again.
async function fetchChecked(name, sha256) {
  const response = await fetch(name, { cache: "no-cache" });
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  const bytes = await response.clone().arrayBuffer();
  const got = hex(await crypto.subtle.digest("SHA-256", bytes));
  if (got !== sha256) throw new Error(`${name}: not this build's file`);
  return response;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    await Promise.all(Object.entries(kFiles).map(async ([name, sha256]) => {
      await cache.put(name, await fetchChecked(name, sha256));
    }));
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("ice-island-") && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (name === "") name = "index.html";
  if (name === null || !(name in kFiles)) return;
  event.respondWith((async () => {
    const hit = await (await caches.open(kCache)).match(name);
    return hit || fetch(event.request);
  })());
});
