// The page's half of the web host: the canvas, input, lifecycle, storage,
// sharing and the loop. The game itself is the program (quibbleton.wasm);
// web_main.cpp lists what it offers.
//
// Query settings: ?test runs no loop of its own (a test steps the game through
// window.qc, frame by frame, with a fresh writable folder and no sound);
// ?manual steps the same way but keeps the saved state; seed=N seeds the
// random source; scene=NAME starts there; fit=fill (the default: the design
// space at its shape, centred, the backgrounds carried on to the screen's
// edges), fit=letterbox (the design space alone, black around it) or fit=exact
// (stretched to the screen); renderer=software draws the frames with the
// software renderer into a 2D canvas instead of WebGL 2.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const testMode = params.has("test");           // fresh writable folder, no sound
  const manual = testMode || params.has("manual");  // a test steps the frames
  const canvas = document.getElementById("game");
  const status = document.getElementById("status");
  const loading = document.getElementById("loading");
  const bar = document.querySelector("#bar div");
  const later = document.getElementById("later");
  // The GPU draws into the canvas's WebGL 2 context (the program makes it);
  // without one, or when asked, the software renderer's pixels go into a 2D one.
  const wantGl = params.get("renderer") !== "software";
  let glMode = 0;      // 2: the GPU draws; 1: software frames copied into WebGL; 0: a 2D canvas
  let glLost = false;
  let ctx2d = null;
  const DESIGN_W = 768, DESIGN_H = 1024;
  const STEP_MS = 1000 / 60;
  const DATA_DIR = "/data";
  const FITS = ["fill", "letterbox", "exact"];
  const fit = FITS.includes(params.get("fit")) ? params.get("fit") : "fill";
  if (params.has("fit") && params.get("fit") !== fit) console.warn(`fit=${params.get("fit")}: no such fit, using fill`);

  let api = null;          // the program's entries, once it runs
  let touchBuf = 0;        // scratch memory for touch triples
  let touchBufLen = 0;
  let readyResolve;
  const ready = new Promise((r) => { readyResolve = r; });
  const qc = { ready, testMode, manual, firstFrameMs: null, frames: 0, renderer: null };
  window.qc = qc;

  // The program reads its settings from here when it loads (at the end).
  const Module = window.Module = {
    noInitialRun: true,
    canvas,
    // The game's log is its debug output (touch points, host calls), not a
    // fault: a console full of warnings would hide the real ones, which the
    // page reports itself and the runtime reports through onAbort.
    print: (t) => console.debug(t),
    printErr: (t) => console.debug(t),
    // The runtime's own status lines ("Running...") are no news to a child.
    setStatus: () => {},
    instantiateWasm: (imports, receive) => {
      program.then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((r) => receive(r.instance, r.module))
        .catch((err) => { console.error("The game could not be loaded: " + err); say("The game could not be loaded."); });
      return {};
    },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(RES_DIR);
      packs.fs(FS);
      FS.mkdir(DATA_DIR);
      const addDep = Module.addRunDependency || window.addRunDependency;
      const removeDep = Module.removeRunDependency || window.removeRunDependency;
      addDep("qc-first-pack");
      // The first pack holds the screens before the rooms (pack_assets.py's
      // MENU_SCENES); a start anywhere else, or a test's replay, which must
      // match the headless runner frame for frame, waits for every file.
      const menu = ["SplashActivity", "HelloWorld", "Patient_Selection", "Level_Selection"];
      const wholeGame = testMode || !menu.includes(params.get("scene") || "SplashActivity");
      (wholeGame ? Promise.all([firstPack, loadRest()]) : firstPack).then(() => removeDep("qc-first-pack"))
        .catch((err) => { console.error("The game could not be loaded: " + err); say("The game could not be loaded."); });
      if (testMode) return;  // a fresh folder, as the headless runner gets
      FS.mount(Module.IDBFS || IDBFS, {}, DATA_DIR);
      (Module.addRunDependency || window.addRunDependency)("qc-data");
      FS.syncfs(true, (err) => {
        if (err) console.warn("storage: the saved state could not be read, starting fresh", err);
        (Module.removeRunDependency || window.removeRunDependency)("qc-data");
      });
    }],
    onRuntimeInitialized: start,
    onAbort: (what) => { console.error("The game stopped: " + what); say("The game stopped: " + what); },
  };

  // A line under the title; once the game draws, only a fault brings the page back over it.
  function say(text) {
    status.textContent = text;
    if (text && firstFramed) loading.classList.remove("gone");
  }

  // ----- the loader: the program and the menu screens' pack come first, with
  // the progress bar counting their bytes; the rooms' pack follows once the
  // game runs, its files put in place one by one as they arrive, and a room
  // the child asks for before they are all there waits (Level_Selection).
  const RES_DIR = "/res";
  const sizes = window.qcSizes || {};
  const got = {};
  function progress(name, n) {
    got[name] = n;
    let have = 0, want = 0;
    for (const f of Object.keys(sizes)) {
      want += sizes[f];
      have += Math.min(got[f] || 0, sizes[f]);
    }
    const pct = want ? Math.floor(100 * have / want) : 0;
    bar.style.width = pct + "%";
    bar.parentElement.setAttribute("aria-valuenow", String(pct));
  }

  // The whole body, reporting the bytes read so far; retried while the network is away.
  async function download(url, onBytes) {
    for (let attempt = 0; ; attempt++) {
      try {
        const response = await fetch(url);
        if (!response.ok) throw new Error("HTTP " + response.status);
        const length = Number(response.headers.get("Content-Length")) || 0;
        let buf = new Uint8Array(length || 1 << 20), n = 0;
        if (!response.body) {
          buf = new Uint8Array(await response.arrayBuffer());
          onBytes(buf, buf.length, buf.length);
          return buf;
        }
        const reader = response.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          if (n + value.length > buf.length) {
            const bigger = new Uint8Array(Math.max(buf.length * 2, n + value.length));
            bigger.set(buf.subarray(0, n));
            buf = bigger;
          }
          buf.set(value, n);
          n += value.length;
          onBytes(buf, n, length);
        }
        return buf.subarray(0, n);
      } catch (err) {
        if (attempt === 0) console.warn(`loading: ${url} did not arrive (${err.message}); trying again`);
        if (firstFramed === false) say("Waiting for the network…");
        await new Promise((r) => setTimeout(r, Math.min(8000, 1000 * 2 ** attempt)));
      }
    }
  }

  // A pack: "QCPK", the index's length (little endian), the index
  // ({"files": [[name, size], ...]}), then the files in that order.
  function packReader(name) {
    let index = null, at = 0, next = 0;
    // A retried download starts again from its first byte: what is in place stays.
    const out = { name, pending: [], error: null };
    out.take = (buf, n) => {
      if (out.error) return;
      if (!index) {
        if (n < 8) return;
        const view = new DataView(buf.buffer, buf.byteOffset);
        if (view.getUint32(0, true) !== 0x4b504351) {
          out.error = name + " is not a pack";
          return;
        }
        const len = view.getUint32(4, true);
        if (n < 8 + len) return;
        index = JSON.parse(new TextDecoder().decode(buf.subarray(8, 8 + len))).files;
        at = 8 + len;
      }
      while (next < index.length && at + index[next][1] <= n) {
        const [file, size] = index[next++];
        out.pending.push([file, buf.slice(at, at + size)]);
        at += size;
      }
      packs.flush();
    };
    out.complete = () => index !== null && next === index.length;
    return out;
  }

  let firstFramed = false;
  const packs = {
    FS: null,
    readers: [],
    fs(FS) {
      this.FS = FS;
      this.flush();
    },
    // Files go into the file system as soon as there is one.
    flush() {
      if (!this.FS) return;
      for (const r of this.readers) {
        for (const [file, bytes] of r.pending.splice(0)) this.FS.writeFile(RES_DIR + "/" + file, bytes, { canOwn: true });
      }
    },
    async load(name, onBytes) {
      const r = packReader(name);
      this.readers.push(r);
      await download(name, (buf, n, length) => {
        onBytes(n, length);
        r.take(buf, n);
      });
      if (r.error || !r.complete()) throw new Error(r.error || name + " ended early");
      return r;
    },
  };
  const program = download("quibbleton.wasm", (buf, n) => progress("quibbleton.wasm", n));
  const firstPack = packs.load("first.pack", (n) => progress("first.pack", n));
  let restArrived = false, rest = null;
  Module.qcResourcesArriving = () => !restArrived;
  function loadRest() {
    if (rest) return rest;
    later.classList.remove("gone");
    rest = packs.load("rest.pack", (n, length) => { if (length) later.style.width = Math.min(100, 100 * n / length) + "%"; })
      .then(() => {
        restArrived = true;
        later.classList.add("gone");
      });
    return rest;
  }
  // The rooms' pack waits for the first frame, so as not to slow it down.
  function onFirstFrame() {
    firstFramed = true;
    loading.classList.add("gone");
    say("");
    loadRest().then(offerOffline, (err) => console.error("The rooms could not be loaded: " + err));
  }

  // ----- the canvas, with as many backing pixels as the screen has: the whole
  // window (fill, exact), or the 3:4 design space as large as it allows (letterbox).
  function layout() {
    const vw = window.innerWidth, vh = window.innerHeight;
    let cssW = Math.max(1, Math.floor(vw)), cssH = Math.max(1, Math.floor(vh));
    if (fit === "letterbox") {
      const scale = Math.min(vw / DESIGN_W, vh / DESIGN_H);
      cssW = Math.max(1, Math.floor(DESIGN_W * scale));
      cssH = Math.max(1, Math.floor(DESIGN_H * scale));
    }
    const dpr = window.devicePixelRatio || 1;
    canvas.style.width = cssW + "px";
    canvas.style.height = cssH + "px";
    const pxW = Math.max(1, Math.round(cssW * dpr)), pxH = Math.max(1, Math.round(cssH * dpr));
    if (canvas.width !== pxW || canvas.height !== pxH) {
      canvas.width = pxW;
      canvas.height = pxH;
      if (api) {
        api.resize(pxW, pxH);
        present();
      }
    }
  }

  function present() {
    if (glMode) {
      if (glLost || !api.drawGl()) return;
    } else {
      const ptr = api.draw();
      if (!ptr) return;
      const w = api.frameWidth(), h = api.frameHeight();
      if (w !== canvas.width || h !== canvas.height) return;
      const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, ptr, w * h * 4);
      ctx2d.putImageData(new ImageData(pixels, w, h), 0, 0);
    }
    qc.frames++;
    if (qc.firstFrameMs === null) {
      qc.firstFrameMs = performance.now();
      performance.mark("qc-first-frame");
      onFirstFrame();
    }
  }

  // A lost context comes back only if the page says it wants it back; then
  // every texture is made again from the pictures on the next frame.
  canvas.addEventListener("webglcontextlost", (e) => {
    e.preventDefault();
    glLost = true;
    if (api) api.glLost();
  });
  canvas.addEventListener("webglcontextrestored", () => {
    glLost = false;
    if (!api) return;
    api.glRestored();
    present();
  });

  // ----- input: each touch event is one touch set, in canvas pixels.
  function toPixels(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    return [(clientX - r.left) * canvas.width / r.width, (clientY - r.top) * canvas.height / r.height];
  }

  function sendTouches(phase, list) {
    if (!api || list.length === 0) return;
    const need = list.length * 3 * 8;
    if (need > touchBufLen) {
      if (touchBuf) Module._free(touchBuf);
      touchBuf = Module._malloc(need);
      touchBufLen = need;
    }
    const f = new Float64Array(Module.HEAPU8.buffer, touchBuf, list.length * 3);
    list.forEach((t, i) => {
      const [x, y] = toPixels(t.clientX, t.clientY);
      // Some browsers number touches beyond 32 bits; the same touch keeps the same number.
      f[3 * i] = t.id | 0;
      f[3 * i + 1] = x;
      f[3 * i + 2] = y;
    });
    api.touches(phase, list.length, touchBuf);
  }

  // What a browser allows only after the child's first touch or key: sound,
  // and on some phones the motion sensor (which asks the user once).
  let gestured = false;
  function firstGesture() {
    if (window.qcAudio) window.qcAudio.unlock();
    if (gestured) return;
    gestured = true;
    if (typeof DeviceMotionEvent !== "undefined" && typeof DeviceMotionEvent.requestPermission === "function") {
      DeviceMotionEvent.requestPermission().catch(() => console.warn("tilt: the motion sensor was not allowed"));
    }
  }

  const PHASE = { touchstart: 0, touchmove: 1, touchend: 2, touchcancel: 3 };
  function onTouch(e) {
    // A touchcancel is never cancelable; asking for it only logs an error.
    if (e.cancelable) e.preventDefault();
    firstGesture();
    const list = [];
    for (const t of e.changedTouches) list.push({ id: t.identifier, clientX: t.clientX, clientY: t.clientY });
    sendTouches(PHASE[e.type], list);
  }
  for (const type of Object.keys(PHASE)) canvas.addEventListener(type, onTouch, { passive: false });

  // A mouse or pen is one finger (touches come as touch events above).
  let pointerDown = false;
  function onPointer(e) {
    if (e.pointerType === "touch") return;
    firstGesture();
    const one = [{ id: 1, clientX: e.clientX, clientY: e.clientY }];
    if (e.type === "pointerdown" && e.button === 0) {
      pointerDown = true;
      canvas.setPointerCapture(e.pointerId);
      sendTouches(0, one);
    } else if (e.type === "pointermove" && pointerDown) {
      sendTouches(1, one);
    } else if ((e.type === "pointerup" || e.type === "pointercancel") && pointerDown) {
      pointerDown = false;
      sendTouches(e.type === "pointerup" ? 2 : 3, one);
    }
    e.preventDefault();
  }
  for (const type of ["pointerdown", "pointermove", "pointerup", "pointercancel"]) canvas.addEventListener(type, onPointer);
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  window.addEventListener("keydown", (e) => {
    firstGesture();
    if ((e.key === "Escape" || e.key === "Backspace" || e.key === "GoBack") && !e.repeat) {
      e.preventDefault();
      if (api) api.back();
    }
  });

  // The browser's back gesture is the back key: one history entry stands in
  // front of the page and is put back after each use.
  function armBack() {
    if (!history.state || !history.state.qcGuard) history.pushState({ qcGuard: true }, "");
  }
  window.addEventListener("popstate", () => {
    if (api) api.back();
    armBack();
  });

  // Tilt: m/s² with gravity, in the screen's axes, as the game's g units
  // (the sign convention of the Android host: flat face up is z = -1).
  window.addEventListener("devicemotion", (e) => {
    const a = e.accelerationIncludingGravity;
    if (!a || a.x === null) return;
    if (api) api.tilt(-a.x / 9.81, -a.y / 9.81, -a.z / 9.81);
  });

  // ----- lifecycle
  document.addEventListener("visibilitychange", () => {
    if (!api) return;
    if (document.hidden) {
      api.background();
      if (window.qcAudio) window.qcAudio.suspend();
      persist();
    } else {
      api.foreground();
      if (window.qcAudio) window.qcAudio.resume();
      lastFrame = performance.now();
    }
  });
  window.addEventListener("pagehide", () => persist());

  // ----- storage: the writable folder lives in IndexedDB. Each file the game
  // writes goes there at once, in a transaction of its own committed straight
  // away, so that a page closed right after a save keeps it whole; the folder
  // as a whole is copied now and then, and when the page goes away.
  const idbfs = () => Module.IDBFS || (typeof IDBFS !== "undefined" ? IDBFS : null);
  Module.qcFileWritten = (path) => {
    const fs = idbfs();
    if (testMode || !fs) return;
    fs.getDB(DATA_DIR, (err, db) => {
      if (err) return console.warn("storage: " + path + " could not be saved", err);
      fs.loadLocalEntry(path, (err, entry) => {
        if (err) return console.warn("storage: " + path + " could not be read back to save it", err);
        try {
          const tx = db.transaction([fs.DB_STORE_NAME], "readwrite");
          tx.onerror = (e) => { console.warn("storage: " + path + " could not be saved", tx.error); e.preventDefault(); };
          tx.objectStore(fs.DB_STORE_NAME).put(entry, path);
          if (tx.commit) tx.commit();
        } catch (e) {
          console.warn("storage: " + path + " could not be saved", e);
        }
      });
    });
  };
  let syncing = false, syncAgain = false;
  function persist() {
    if (testMode || !Module.FS) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn("storage: could not save the writable folder", err);
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  }

  // ----- sharing the saved picture: the share sheet where there is one, else a download.
  Module.qcShareFile = async function (path) {
    let bytes;
    try {
      bytes = Module.FS.readFile(path);
    } catch (err) {
      console.warn("share: no picture at " + path);
      return;
    }
    const name = path.split("/").pop();
    const file = new File([bytes], name, { type: "image/png" });
    try {
      if (navigator.canShare && navigator.canShare({ files: [file] })) {
        await navigator.share({ files: [file], title: "Quibbleton Clinic" });
      } else {
        const a = document.createElement("a");
        a.href = URL.createObjectURL(file);
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 10000);
      }
    } catch (err) {
      // The child closed the sheet: nothing to do.
    }
    if (api) api.shareDone();
  };

  // ----- the loop: whole 1/60 s steps for the time that passed (a few at
  // most after a stall), one picture when anything ran.
  let lastFrame = 0, owed = 0;
  function tick(now) {
    requestAnimationFrame(tick);
    owed += Math.min(now - lastFrame, 100);
    lastFrame = now;
    let steps = Math.floor(owed / STEP_MS);
    if (steps <= 0) return;
    owed -= steps * STEP_MS;
    if (steps > 4) steps = 4;
    if (api.step(steps) > 0) present();
    if (++sinceSync >= 120) {
      sinceSync = 0;
      persist();
    }
  }
  let sinceSync = 0;

  function start() {
    const FS = Module.FS;
    api = {
      start: Module.cwrap("qc_start", "number", ["string", "string", "string", "number", "number", "number", "number"]),
      resize: Module.cwrap("qc_resize", null, ["number", "number"]),
      fit: Module.cwrap("qc_fit", null, ["number"]),
      step: Module.cwrap("qc_step", "number", ["number"]),
      draw: Module.cwrap("qc_draw", "number", []),
      frameWidth: Module.cwrap("qc_frame_width", "number", []),
      frameHeight: Module.cwrap("qc_frame_height", "number", []),
      touches: Module.cwrap("qc_touches", null, ["number", "number", "number"]),
      back: Module.cwrap("qc_back", null, []),
      tilt: Module.cwrap("qc_tilt", null, ["number", "number", "number"]),
      background: Module.cwrap("qc_background", null, []),
      foreground: Module.cwrap("qc_foreground", null, []),
      banner: Module.cwrap("qc_banner", null, ["string"]),
      shareDone: Module.cwrap("qc_share_done", null, []),
      hostCallback: Module.cwrap("qc_host_callback", "number", ["string"]),
      dump: Module.cwrap("qc_dump", "number", ["string"]),
      shot: Module.cwrap("qc_shot", "number", ["string"]),
      time: Module.cwrap("qc_time", "number", []),
      glStart: Module.cwrap("qc_gl_start", "number", []),
      glLost: Module.cwrap("qc_gl_lost", null, []),
      glRestored: Module.cwrap("qc_gl_restored", null, []),
      drawGl: Module.cwrap("qc_draw_gl", "number", []),
      glStat: Module.cwrap("qc_gl_stat", "number", ["number"]),
    };
    if (wantGl) glMode = api.glStart();
    if (!glMode) ctx2d = canvas.getContext("2d", { alpha: false });
    qc.renderer = glMode === 2 ? "gpu" : "software";
    qc.webgl = glMode > 0;
    layout();
    api.fit(fit === "fill" ? 1 : 0);
    qc.fit = fit;
    // A bad seed reaches the program as it is, which says so and uses 1.
    const seed = Number(params.get("seed") || 1);
    if (!api.start("/res", DATA_DIR, params.get("scene") || "", seed, canvas.width, canvas.height, manual ? 0 : 1)) {
      say("The game could not start.");
      return;
    }
    window.addEventListener("resize", layout);
    armBack();

    // What a test drives: whole frames, and the game's own dump and picture.
    qc.step = (n) => {
      const ran = api.step(n);
      present();
      return ran;
    };
    qc.banner = (text) => api.banner(String(text));
    qc.hostCallback = (name) => api.hostCallback(String(name)) === 1;
    qc.background = () => api.background();
    qc.foreground = () => api.foreground();
    qc.time = () => api.time();
    // The GPU's last frame: draw calls, texture switches, texture-and-blend runs, bytes uploaded.
    qc.gpuStats = () => glMode === 2
      ? { drawCalls: api.glStat(0), textureSwitches: api.glStat(1), runs: api.glStat(2), bytesUploaded: api.glStat(3) }
      : null;
    qc.dump = () => {
      const path = "/tmp/qc-dump.json";
      if (!api.dump(path)) return null;
      return FS.readFile(path, { encoding: "utf8" });
    };
    qc.shot = () => {
      const path = "/tmp/qc-shot.png";
      if (!api.shot(path)) return null;
      return Array.from(FS.readFile(path));
    };
    qc.readData = (name) => {
      try {
        return Array.from(FS.readFile(DATA_DIR + "/" + name));
      } catch (err) {
        return null;
      }
    };
    qc.persist = () => new Promise((resolve) => FS.syncfs(false, (err) => resolve(!err)));

    present();
    if (!manual) {
      lastFrame = performance.now();
      requestAnimationFrame(tick);
    }
    readyResolve(qc);
  }

  if (window.qcAudio && !testMode) Module.qcAudio = window.qcAudio.attach(Module);

  // ----- offline and updates: the service worker keeps one build's files.
  // It is asked for only once the game has every file, so that a first visit's
  // downloads do not share the network with its copies.
  const workers = "serviceWorker" in navigator && location.protocol !== "file:" ? navigator.serviceWorker : null;
  function offerOffline() {
    if (!workers || manual) return;
    workers.register("sw.js").catch((err) => console.warn("offline: no service worker", err));
  }
  if (workers) {
    // A new build took over from the one this page came from. A page not yet
    // played, or still waiting for its rooms (which would now come from the new
    // build), starts again as the new build; one in play has all it needs and
    // stays as it is until the next visit.
    const cameFromWorker = !!workers.controller;
    workers.addEventListener("controllerchange", () => {
      if (cameFromWorker && (!gestured || !restArrived)) location.reload();
    });
  }

  const script = document.createElement("script");
  script.src = "quibbleton.js";
  script.onerror = () => say("The game could not be loaded.");
  document.body.appendChild(script);
})();
