// The page around the game's WebAssembly build: a loading bar fed by the downloads as their bytes
// arrive, the player's store kept in IndexedDB (IDBFS at /data), a service worker for offline play, and
// a phone's habits: fingers on the screen, the back gesture as the game's back key, fullscreen and
// landscape from the first tap, the game paused while the tab is hidden, sound from the first touch, the
// phone's keyboard for the game's text fields.
//
// The build writes files.json beside this file: the size of every file the game loads, so the bar moves
// even where the server compresses and gives no length.
"use strict";

(() => {
  const kDataDir = "/data";
  const kSyncDelayMs = 250;  // a change reaches IndexedDB within half a second
  const kCanvasWidth = 1280, kCanvasHeight = 720;  // the game's reference canvas
  const kMaxPixelRatio = 2;  // sharper than this costs more than it shows on a phone
  const canvas = document.getElementById("canvas");
  const keyboardInput = document.getElementById("keyboard");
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

  // ---- a phone's habits ----

  let running = false;  // the game's frames run
  const call = (name, ...args) => running && Module["_" + name](...args);

  // Sound may start only from a touch: every audio context the game makes is resumed at the first one.
  const audioContexts = [];
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Original = window[name];
    if (!Original) continue;
    window[name] = class extends Original {
      constructor(...args) {
        super(...args);
        audioContexts.push(this);
      }
    };
  }

  // The first tap: the whole screen, turned to landscape where the browser allows, and sound.
  let firstTapDone = false;
  function firstTap() {
    for (const context of audioContexts) if (context.state === "suspended") context.resume().catch(() => {});
    if (firstTapDone) return;
    firstTapDone = true;
    keepBackInPage();  // an entry added by a tap is one the back gesture stops at
    const root = document.documentElement;
    if (root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: "hide" })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape"))
        .catch(() => {});  // a desktop browser, or one that keeps its own bars: the page still plays
    }
  }

  // The back gesture or button goes back through the page's own history entry: the game's back key, and
  // the entry is put back, so the page is never left by accident.
  function keepBackInPage() {
    if (!history.state || !history.state.hundredMissions) history.pushState({ hundredMissions: true }, "");
  }
  window.addEventListener("popstate", () => {
    call("hm_web_back");
    keepBackInPage();
  });

  // The canvas in device pixels, up to the cap; and the game's canvas, which fills the page scaled by its
  // shorter side, where the game's widgets are.
  function resize() {
    const ratio = Math.min(window.devicePixelRatio || 1, kMaxPixelRatio);
    canvas.width = Math.round(canvas.clientWidth * ratio);
    canvas.height = Math.round(canvas.clientHeight * ratio);
  }
  window.addEventListener("resize", resize);
  function toCanvas(event) {
    const r = canvas.getBoundingClientRect();
    const scale = Math.min(r.width / kCanvasWidth, r.height / kCanvasHeight) || 1;
    return [(event.clientX - r.left) / scale, (event.clientY - r.top) / scale];
  }

  // Fingers (and a mouse, for a desktop browser) by their pointer id: 0 down, 1 moved, 2 lifted,
  // 3 taken over by the browser.
  const pressed = new Set();
  function pointer(kind) {
    return (event) => {
      event.preventDefault();
      if (kind === 0) {
        firstTap();
        if (keyboardWanted) keyboardInput.focus();
        pressed.add(event.pointerId);
        canvas.setPointerCapture?.(event.pointerId);
      } else if (!pressed.has(event.pointerId)) {
        return;  // a mouse moving with no button down
      } else if (kind >= 2) {
        pressed.delete(event.pointerId);
      }
      call("hm_web_touch", kind, event.pointerId, ...toCanvas(event));
    };
  }
  canvas.addEventListener("pointerdown", pointer(0));
  canvas.addEventListener("pointermove", pointer(1));
  canvas.addEventListener("pointerup", pointer(2));
  canvas.addEventListener("pointercancel", pointer(3));

  // Leaving the tab is the app's pause notice (and a save), coming back its resume.
  document.addEventListener("visibilitychange", () => {
    const shown = document.visibilityState === "visible";
    if (!shown) sync();
    call("hm_web_shown", shown ? 1 : 0);
  });
  window.addEventListener("pagehide", sync);

  // The phone's keyboard: a hidden input focused while the game shows a text field (again at each touch,
  // since a phone opens its keyboard only for a focus that a touch asked for).
  keyboardInput.addEventListener("input", () => {
    if (running) Module.ccall("hm_web_type", null, ["string"], [keyboardInput.value]);
  });
  let keyboardWanted = false;
  function showKeyboard(wanted) {
    keyboardWanted = wanted;
    if (wanted) {
      keyboardInput.value = "";
      keyboardInput.focus();
    } else {
      keyboardInput.blur();
    }
  }

  // The notice for a phone held upright, in the browser's language.
  const turnTexts = {
    en: "Turn your phone to play",
    ru: "Поверните телефон, чтобы играть",
    de: "Drehe dein Handy, um zu spielen",
    fr: "Tournez votre téléphone pour jouer",
    es: "Gira tu teléfono para jugar",
    pt: "Gire o seu celular para jogar",
  };
  const language = (navigator.language || "en").slice(0, 2).toLowerCase();
  document.getElementById("turn").textContent = turnTexts[language] || turnTexts.en;

  // ---- one tab holds the store ----

  // Two tabs of the game would each keep their own copy of the store and write it back over the other's:
  // only the tab that holds the store runs the game, and another one says so and waits, starting on its
  // own once the first is closed. The hold is a Web Lock where the browser has them (they need HTTPS or
  // localhost, and go with the tab however it ends); on a plain http:// address the tabs agree over a
  // BroadcastChannel instead.
  const kStoreLock = "hundred-missions-store";
  const kClaimWaitMs = 500;  // how long a tab waits for another one to say it holds the store
  const kClaimAgainMs = 1000;  // how often a waiting tab asks again
  const busyTexts = {
    en: "Hundred Missions is already open in another tab. Close it and the game starts here.",
    ru: "Hundred Missions уже открыта в другой вкладке. Закройте её, и игра начнётся здесь.",
    de: "Hundred Missions ist schon in einem anderen Tab offen. Schließe ihn, dann startet das Spiel hier.",
    fr: "Hundred Missions est déjà ouvert dans un autre onglet. Fermez-le et le jeu démarrera ici.",
    es: "Hundred Missions ya está abierto en otra pestaña. Ciérrala y el juego empezará aquí.",
    pt: "Hundred Missions já está aberto em outra aba. Feche-a e o jogo começa aqui.",
  };

  function showBusy(busy) {
    const notice = document.getElementById("busy");
    notice.textContent = busyTexts[language] || busyTexts.en;
    notice.hidden = !busy;
    loading.hidden = busy;
  }

  // Resolves once this tab holds the store (for as long as it lives), showing the notice while another
  // tab has it.
  function holdStore() {
    if (navigator.locks) {
      return new Promise((held) => {
        const keep = () => {
          showBusy(false);
          held();
          return new Promise(() => {});  // the lock goes with the tab
        };
        navigator.locks.request(kStoreLock, { ifAvailable: true }, (lock) => {
          if (lock) return keep();
          showBusy(true);
          return navigator.locks.request(kStoreLock, keep);
        });
      });
    }
    if (!window.BroadcastChannel) return Promise.resolve();  // no way to know of other tabs
    return new Promise((held) => {
      // A tab asks with a claim, again and again while it waits; the tab holding the store answers
      // "held". Of two tabs claiming at once, the earlier opened wins. A holder that hears another one
      // (it answered too late, or was frozen in the background and its store taken over) starts again.
      const channel = new BroadcastChannel(kStoreLock);
      const me = { at: performance.timeOrigin + performance.now(), id: Math.random() };
      const before = (a, b) => a.at < b.at || (a.at === b.at && a.id < b.id);
      let state = "claiming", timer = 0;
      const claim = () => {
        state = "claiming";
        channel.postMessage({ type: "claim", ...me });
        timer = setTimeout(hold, kClaimWaitMs);
      };
      const hold = () => {
        state = "held";
        showBusy(false);
        window.addEventListener("pagehide", () => channel.postMessage({ type: "released" }));
        // Back from the browser's page cache, or from being frozen, another tab may hold the store by now.
        window.addEventListener("pageshow", (event) => event.persisted && location.reload());
        document.addEventListener("visibilitychange", () => {
          if (document.visibilityState === "visible") channel.postMessage({ type: "claim", ...me });
        });
        held();
      };
      const wait = () => {
        clearTimeout(timer);
        state = "waiting";
        showBusy(true);
        timer = setTimeout(claim, kClaimAgainMs);  // a closed holder may not have said so
      };
      channel.onmessage = ({ data }) => {
        if (state === "held") {
          if (data.type === "claim") channel.postMessage({ type: "held" });
          else if (data.type === "held") location.reload();
        } else if (state === "claiming" && (data.type === "held" || (data.type === "claim" && before(data, me)))) {
          wait();
        } else if (state === "waiting" && data.type === "released") {
          clearTimeout(timer);
          claim();
        }
      };
      claim();
    });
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

    await holdStore();
    const manifest = await (await fetch("files.json")).json();
    const names = ["hundred-missions.wasm", "hundred-missions.data", "hundred-missions.js"];
    const files = await download(names, manifest.files, (f) => {
      fill.style.width = `${(f * 100).toFixed(1)}%`;
      statusText.textContent = `Loading… ${Math.round(f * 100)}%`;
    });

    window.Module = {
      canvas,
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
        document.getElementById("bar").hidden = true;
        loading.hidden = true;
        resize();
        keepBackInPage();
        running = true;
        Module.callMain(["--data-dir", kDataDir]);  // the browser runs the game's frames from here
      },
      onAbort: (what) => fail(`The game stopped: ${what}`),
    };

    const script = document.createElement("script");
    script.src = URL.createObjectURL(new Blob([files["hundred-missions.js"]], { type: "text/javascript" }));
    document.body.appendChild(script);
  }

  // For tests and the console: the game's state as the runner's dump (null before the game runs), a
  // line of the runner's script language run between two frames (true when it ran; its errors go to the
  // console), the last dump a `dump` line printed, and a save to IndexedDB.
  window.hundredMissions = {
    dump: () => (running ? JSON.parse(Module.ccall("hm_web_dump", "string")) : null),
    run: (line) => running && Module.ccall("hm_web_command", "number", ["string"], [line]) === 0,
    dumped: () => (dumps.length ? JSON.parse(dumps[dumps.length - 1]) : null),
    saved: () => new Promise((resolve) => {
      sync();
      const wait = () => (syncing || syncTimer ? setTimeout(wait, 20) : resolve());
      wait();
    }),
    keyboard: showKeyboard,
    quit: () => {
      running = false;
      sync();
      statusText.textContent = "Hundred Missions has quit";
      loading.hidden = false;
    },
  };

  start().catch((e) => fail(`The game could not be loaded: ${e.message || e}`));
})();
