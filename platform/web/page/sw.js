// Keeps the whole game (program, packs, page) in one cache named after a hash
// of the build's files, so that after the first visit it starts without a
// network. A new build's worker fetches every file past the browser's HTTP
// cache into its own cache before it takes over, then drops the old caches:
// one build's files never mix with another's.
const CACHE = "quibbleton-@BUILD@";
const FILES = ["./", "index.html", "qc.js", "qc_audio.js", "quibbleton.js", "quibbleton.wasm", "first.pack", "rest.pack",
               "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("quibbleton-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Cache first: the files of one build never change. The query (test and
// replay settings) does not make a page another file.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE).then((c) => c.match(event.request, { ignoreSearch: true })
    .then((hit) => hit || fetch(event.request))));
});
