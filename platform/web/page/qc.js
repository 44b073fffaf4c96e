// The page's half of the web host: the canvas, input, lifecycle, storage,
// sharing and the loop. The game itself is the program (quibbleton.wasm);
// web_main.cpp lists what it offers.
//
// Query settings: ?test runs no loop of its own (a test steps the game through
// window.qc, frame by frame, with a fresh writable folder and no sound);
// ?manual steps the same way but keeps the saved state; seed=N seeds the
// random source; scene=NAME starts there; renderer=software draws the frames
// with the software renderer into a 2D canvas instead of WebGL 2.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const testMode = params.has("test");           // fresh writable folder, no sound
  const manual = testMode || params.has("manual");  // a test steps the frames
  const canvas = document.getElementById("game");
  const status = document.getElementById("status");
  // The GPU draws into the canvas's WebGL 2 context (the program makes it);
  // without one, or when asked, the software renderer's pixels go into a 2D one.
  const wantGl = params.get("renderer") !== "software";
  let glMode = 0;      // 2: the GPU draws; 1: software frames copied into WebGL; 0: a 2D canvas
  let glLost = false;
  let ctx2d = null;
  const DESIGN_W = 768, DESIGN_H = 1024;
  const STEP_MS = 1000 / 60;
  const DATA_DIR = "/data";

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
    setStatus: (t) => { if (t) say(t); },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(DATA_DIR);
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

  function say(text) {
    status.textContent = text;
    status.style.display = text ? "block" : "none";
  }

  // ----- the canvas: the 3:4 design space as large as the window allows,
  // letterboxed, with as many backing pixels as the screen has.
  function layout() {
    const vw = window.innerWidth, vh = window.innerHeight;
    const scale = Math.min(vw / DESIGN_W, vh / DESIGN_H);
    const cssW = Math.max(1, Math.floor(DESIGN_W * scale)), cssH = Math.max(1, Math.floor(DESIGN_H * scale));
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
      say("");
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

  // ----- storage: the writable folder lives in IndexedDB; what the game
  // wrote is copied there a moment later, and when the page goes away.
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

  if ("serviceWorker" in navigator && !manual && location.protocol !== "file:") {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((err) => console.warn("offline: no service worker", err));
    });
  }

  const script = document.createElement("script");
  script.src = "quibbleton.js";
  script.onerror = () => say("The game could not be loaded.");
  document.body.appendChild(script);
})();
