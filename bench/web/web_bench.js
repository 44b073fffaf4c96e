// The web version's budgets, in headless Chromium on this machine: the time
// from page load to the splash's first frame (first visit, and with the game
// cached by the service worker), frames per second in every scene on a
// 1080 x 2340 phone screen (the canvas letterboxed to 1080 x 1440 pixels), and
// the dentist's chair idle and brushing on a tablet (1640 x 2186) and that
// phone, drawn through WebGL 2 against the software renderer.
// The download sizes are the shell script's (scripts/web-bench.sh).
//
// node web_bench.js --url URL --playwright DIR [--chromium PATH] [--frames N] [--only start|scenes|chair]
"use strict";

const { options, launch, openGame } = require("../../platform/web/tests/driver");

const PHONE = { width: 360, height: 780, scale: 3 };  // 1080 x 2340 device pixels
const TABLET = { width: 820, height: 1093, scale: 2 };  // 1640 x 2186 device pixels
const SCENES = ["SplashActivity", "HelloWorld", "Patient_Selection", "Level_Selection", "Char1_Play_Area",
                "Char2_Play_Area", "Char3_Play_Area", "Char4_Play_Area", "Blood_Pressure", "Dentist_View",
                "Stomuch_View", "Design", "ZylScroll_Demo"];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function firstFrame(page) {
  await page.waitForFunction(() => window.qc && window.qc.firstFrameMs !== null, null, { timeout: 20000 });
  return page.evaluate(() => window.qc.firstFrameMs);
}

async function main() {
  const opt = options(process.argv.slice(2), ["url", "playwright"]);
  const frames = Number(opt.frames || 120);
  const only = opt.only || "all";
  const browser = await launch(opt);
  if (only === "all" || only === "start") await startTimes(opt, browser);
  if (only === "all" || only === "scenes") await sceneFrames(opt, browser, frames);
  await browser.close();
  if (only === "all" || only === "chair") await dentistChair(opt, frames);
}

async function startTimes(opt, browser) {
  // First visit: nothing cached. Then reloads served by the service worker.
  const cold = [], cached = [];
  for (let i = 0; i < 3; i++) {
    const game = await openGame(browser, `${opt.url}/index.html`, PHONE);
    cold.push(await firstFrame(game.page));
    await game.page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((r) => navigator.serviceWorker.addEventListener("controllerchange", r, { once: true }));
      }
    });
    for (let k = 0; k < 3; k++) {
      await game.page.reload();
      cached.push(await firstFrame(game.page));
    }
    await game.context.close();
  }
  console.log(`first frame, first visit:   ${median(cold).toFixed(0)} ms (median of ${cold.length}: ${cold.map((x) => x.toFixed(0)).join(", ")})`);
  console.log(`first frame, cached:        ${median(cached).toFixed(0)} ms (median of ${cached.length}: ${cached.map((x) => x.toFixed(0)).join(", ")})` +
              `  budget 1000 ms: ${median(cached) < 1000 ? "met" : "MISSED"}`);
}

async function sceneFrames(opt, browser, frames) {
  // Each frame as the page's loop makes it: one step of the game, the
  // drawing, and the picture handed to the canvas.
  console.log(`frames at ${PHONE.width * PHONE.scale} x ${PHONE.height * PHONE.scale} device pixels (${frames} frames a scene, after 30 to warm up):`);
  let worst = Infinity;
  for (const scene of SCENES) {
    const game = await openGame(browser, `${opt.url}/index.html?manual&scene=${scene}`, PHONE);
    const r = await game.page.evaluate((n) => {
      const qc = window.qc;
      for (let i = 0; i < 30; i++) qc.step(1);
      const times = [];
      for (let i = 0; i < n; i++) {
        const t0 = performance.now();
        qc.step(1);
        times.push(performance.now() - t0);
      }
      times.sort((a, b) => a - b);
      const c = document.getElementById("game");
      return { mean: times.reduce((a, b) => a + b, 0) / n, p95: times[Math.floor(n * 0.95)], w: c.width, h: c.height };
    }, frames);
    const fps = 1000 / r.mean;
    worst = Math.min(worst, fps);
    console.log(`  ${scene.padEnd(18)} ${r.w}x${r.h}  ${r.mean.toFixed(2)} ms a frame (95th percentile ${r.p95.toFixed(2)} ms)  ${fps.toFixed(0)} fps`);
    await game.context.close();
  }
  console.log(`slowest scene: ${worst.toFixed(0)} fps  budget 60 fps: ${worst >= 60 ? "met" : "MISSED"}`);
}

// The dentist's chair, each way of drawing in the same browser: idle, and with
// the tooth brush held and rubbed over the teeth, a touch move every frame.
// Figures: the main thread's time for a frame (a step of the game and its
// drawing: the software renderer's pixels put into a 2D canvas, or the GPU's
// draw calls handed to WebGL); for WebGL also the time until the GPU process
// has drawn it (a one-pixel readPixels waits for that; Chromium's gl.finish
// does not), here by SwiftShader, Chromium's software GL on the CPU, not a
// GPU: its inverse is the frames per second that drawing allows;
// and frames per second of a loop that steps and draws once per animation
// frame with Chromium's frame-rate limit off. Headless Chromium shows a WebGL
// canvas slowly whatever it holds (it reads it back for its software
// compositor), so that loop is given beside the same loop drawing nothing but
// a clear of the canvas: the ceiling it puts on any WebGL page here.
async function dentistChair(opt, frames) {
  const browser = await launch(opt, ["--disable-frame-rate-limit", "--disable-gpu-vsync"]);
  const renderer = await (async () => {
    const game = await openGame(browser, `${opt.url}/index.html?manual&scene=Dentist_View`, PHONE);
    const name = await game.page.evaluate(() => {
      const gl = document.createElement("canvas").getContext("webgl2");
      const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
      return gl ? gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) : "no WebGL 2";
    });
    await game.context.close();
    return name;
  })();
  console.log(`the dentist's chair, WebGL 2 (${renderer}) against the software renderer, ${frames} frames each:`);
  for (const [label, screen] of [["tablet", TABLET], ["phone", PHONE]]) {
    for (const brushing of [false, true]) {
      const row = {};
      for (const way of ["gpu", "software"]) {
        const query = way === "software" ? "&renderer=software" : "";
        const game = await openGame(browser, `${opt.url}/index.html?manual&scene=Dentist_View${query}`, screen);
        row[way] = await game.page.evaluate(async ({ n, brushing }) => {
          const qc = window.qc, canvas = document.getElementById("game");
          const box = canvas.getBoundingClientRect();
          const at = (x, y) => ({ clientX: box.left + x * box.width / 768, clientY: box.top + (1024 - y) * box.height / 1024 });
          const touch = (type, x, y) => {
            const p = at(x, y);
            const t = new Touch({ identifier: 1, target: canvas, clientX: p.clientX, clientY: p.clientY });
            canvas.dispatchEvent(new TouchEvent(type, { changedTouches: [t], touches: type === "touchend" ? [] : [t],
                                                        bubbles: true, cancelable: true }));
          };
          let i = 0;
          // Back and forth along both rows of teeth.
          const rub = () => touch("touchmove", 261 + 120 * Math.sin(i / 6), (i++ % 40 < 20) ? 305 : 250);
          for (let k = 0; k < 30; k++) qc.step(1);
          if (brushing) {
            touch("touchstart", 89, 154);  // the tooth brush in its tray
            qc.step(1);
            for (let k = 0; k < 10; k++) { rub(); qc.step(1); }
          }
          const gl = qc.renderer === "gpu" ? canvas.getContext("webgl2") : null;
          const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
          const times = [], finished = [], pixel = new Uint8Array(4);
          for (let k = 0; k < n; k++) {
            if (brushing) rub();
            const t0 = performance.now();
            qc.step(1);
            times.push(performance.now() - t0);
            if (gl) {
              gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
              finished.push(performance.now() - t0);
            }
          }
          const stats = qc.gpuStats();
          const loop = (frame) => new Promise((resolve) => {
            let left = n, t0 = 0;
            const tick = (now) => {
              if (!t0) t0 = now;
              else if (--left === 0) return resolve(n / ((now - t0) / 1000));
              frame();
              requestAnimationFrame(tick);
            };
            requestAnimationFrame(tick);
          });
          const fps = await loop(() => {
            if (brushing) rub();
            qc.step(1);
          });
          const clearFps = gl ? await loop(() => { gl.clearColor(0, 0, Math.random(), 1); gl.clear(gl.COLOR_BUFFER_BIT); }) : 0;
          if (brushing) touch("touchend", 261, 305);
          return { ms: mean(times), finishedMs: gl ? mean(finished) : 0, fps, clearFps, w: canvas.width, h: canvas.height,
                   renderer: qc.renderer, stats };
        }, { n: frames, brushing });
        await game.context.close();
      }
      const g = row.gpu, s = row.software;
      const calls = g.stats ? `${g.stats.drawCalls} draw calls for ${g.stats.runs} runs, ${g.stats.bytesUploaded} bytes uploaded` : "";
      console.log(`  ${label} ${g.w}x${g.h} ${brushing ? "brushing" : "idle"}:`);
      console.log(`    ${g.renderer.padEnd(8)} main thread ${g.ms.toFixed(2)} ms, drawn by SwiftShader ${g.finishedMs.toFixed(2)} ms ` +
                  `(${(1000 / g.finishedMs).toFixed(0)} fps); loop ${g.fps.toFixed(0)} fps (a bare clear: ${g.clearFps.toFixed(0)} fps); ${calls}`);
      console.log(`    ${s.renderer.padEnd(8)} main thread ${s.ms.toFixed(2)} ms (${(1000 / s.ms).toFixed(0)} fps); loop ${s.fps.toFixed(0)} fps`);
    }
  }
  await browser.close();
}

main().catch((e) => {
  console.error("web_bench: " + (e && e.stack || e));
  process.exit(1);
});
