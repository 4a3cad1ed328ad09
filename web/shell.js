// The page around the game's WebAssembly build: a loading bar fed by the downloads as their bytes
// arrive, the player's store kept in IndexedDB (IDBFS at /data), and a service worker for offline play.
//
// The build writes files.json beside this file: the size of every file the game loads, so the bar moves
// even where the server compresses and gives no length.
"use strict";

(() => {
  const kDataDir = "/data";
  const kSyncDelayMs = 250;  // a change reaches IndexedDB within half a second
  const statusText = document.getElementById("status");
  const fill = document.getElementById("fill");
  const loading = document.getElementById("loading");
  const dumps = [];

  function fail(message) {
    loading.classList.add("failed");
    loading.hidden = false;
    statusText.textContent = message;
    console.error(message);
  }

  // Downloads every file, reporting the bytes received over the total.
  async function download(names, sizes, onProgress) {
    const total = names.reduce((sum, n) => sum + (sizes[n] || 0), 0) || 1;
    let received = 0;
    const load = async (name) => {
      const response = await fetch(name);
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      const reader = response.body.getReader();
      const chunks = [];
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        received += value.length;
        onProgress(Math.min(received / total, 1));
      }
      return new Blob(chunks).arrayBuffer();
    };
    return Object.fromEntries(await Promise.all(names.map(async (n) => [n, await load(n)])));
  }

  // ---- the store in IndexedDB ----

  // Nothing is written back before the stored copy has been read: an early write would replace it with
  // an empty folder.
  let storeRead = false;
  let syncing = false;
  let syncAgain = false;
  let syncTimer = 0;

  function sync() {
    clearTimeout(syncTimer);
    syncTimer = 0;
    if (!storeRead) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error("Could not save to the browser's storage:", err);
      if (syncAgain) {
        syncAgain = false;
        sync();
      }
    });
  }

  function scheduleSync() {
    if (!syncTimer) syncTimer = setTimeout(sync, kSyncDelayMs);
  }

  // Every write, truncation, rename or removal under the data folder schedules a save to IndexedDB.
  function watchDataDir(FS) {
    const inData = (path) => typeof path === "string" && (path === kDataDir || path.startsWith(kDataDir + "/"));
    const paths = {
      write: (stream) => [stream.path],
      ftruncate: (fd) => [FS.getStream(fd)?.path],
      truncate: (path) => [path],
      rename: (from, to) => [from, to],
      unlink: (path) => [path],
    };
    for (const [name, pathsOf] of Object.entries(paths)) {
      const original = FS[name];
      FS[name] = function (...args) {
        const result = original.apply(this, args);
        if (pathsOf(...args).some(inData)) scheduleSync();
        return result;
      };
    }
  }

  // ---- start ----

  async function start() {
    if ("serviceWorker" in navigator && location.protocol !== "file:") {
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("No offline copy:", e));
    }
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist()
        .then((kept) => console.info(kept ? "Storage is persistent" : "Storage may be cleared by the browser"));
    }

    const manifest = await (await fetch("files.json")).json();
    const names = ["hundred-missions.wasm", "hundred-missions.data", "hundred-missions.js"];
    const files = await download(names, manifest.files, (f) => {
      fill.style.width = `${(f * 100).toFixed(1)}%`;
      statusText.textContent = `Loading… ${Math.round(f * 100)}%`;
    });

    window.Module = {
      canvas: document.getElementById("canvas"),
      wasmBinary: files["hundred-missions.wasm"],
      getPreloadedPackage: (name) => (name.endsWith("hundred-missions.data") ? files["hundred-missions.data"] : null),
      print: (line) => {
        if (line.startsWith("{")) dumps.push(line);
        console.log(line);
      },
      printErr: (line) => console.log(line),
      preRun: [
        () => {
          const FS = Module.FS;
          FS.mkdir(kDataDir);
          FS.mount(FS.filesystems.IDBFS, {}, kDataDir);
          Module.addRunDependency("store");
          FS.syncfs(true, (err) => {
            if (err) console.error("Could not read the browser's storage:", err);
            else storeRead = true;
            watchDataDir(FS);
            Module.removeRunDependency("store");
          });
        },
      ],
      onRuntimeInitialized: () => {
        // Until the game's own window comes to the browser, the page runs the game's start-up headless.
        Module.FS.writeFile("/boot.txt", "boot\nseconds 5\ndump\n");
        const code = Module.callMain(["--headless", "--script", "/boot.txt", "--data-dir", kDataDir]);
        sync();
        if (code) {
          fail(`The game stopped (exit code ${code})`);
        } else {
          document.getElementById("bar").hidden = true;
          statusText.textContent = "Hundred Missions has started (its screen for the browser is on its way)";
        }
      },
      onAbort: (what) => fail(`The game stopped: ${what}`),
    };

    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") sync();
    });
    window.addEventListener("pagehide", sync);

    const script = document.createElement("script");
    script.src = URL.createObjectURL(new Blob([files["hundred-missions.js"]], { type: "text/javascript" }));
    document.body.appendChild(script);
  }

  // For tests and the console: the runner's latest dump as JSON (null before the first).
  window.hundredMissions = {
    dump: () => (dumps.length ? JSON.parse(dumps[dumps.length - 1]) : null),
    saved: () => new Promise((resolve) => {
      sync();
      const wait = () => (syncing || syncTimer ? setTimeout(wait, 20) : resolve());
      wait();
    }),
  };

  start().catch((e) => fail(`The game could not be loaded: ${e.message || e}`));
})();
