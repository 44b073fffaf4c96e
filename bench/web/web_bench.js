// The web version's budgets, in headless Chromium on this machine: the time
// from page load to the splash's first frame (first visit, and with the game
// cached by the service worker), and frames per second in every scene on a
// 1080 x 2340 phone screen (the canvas letterboxed to 1080 x 1440 pixels).
// The download sizes are the shell script's (scripts/web-bench.sh).
//
// node web_bench.js --url URL --playwright DIR [--chromium PATH] [--frames N]
"use strict";

const { options, launch, openGame } = require("../../platform/web/tests/driver");

const PHONE = { width: 360, height: 780, scale: 3 };  // 1080 x 2340 device pixels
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
  const browser = await launch(opt);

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
  await browser.close();
}

main().catch((e) => {
  console.error("web_bench: " + (e && e.stack || e));
  process.exit(1);
});
