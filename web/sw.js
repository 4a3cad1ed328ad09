// The offline copy of the game: every file of this build is kept in a cache named after the build, so
// the page opens without a network once it has loaded, and a new build replaces the old copy whole.
"use strict";

const kBuild = "@HM_BUILD@";  // written by scripts/web.sh: a hash of the build's files
const kCache = `hundred-missions-${kBuild}`;
const kFiles = ["./", "index.html", "shell.js", "files.json", "hundred-missions.js", "hundred-missions.wasm",
  "hundred-missions.data"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("hundred-missions-") && k !== kCache).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

// The cached copy first; anything else of this site from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
