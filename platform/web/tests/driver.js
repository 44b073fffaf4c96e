// What the web tests and the benchmark share: Chromium started as the
// machine allows, and the page's canvas addressed in design points.
"use strict";

const path = require("path");

function options(argv, needed) {
  const out = { chromium: process.env.QC_CHROMIUM || "chromium" };
  for (let i = 0; i < argv.length; i += 2) out[argv[i].replace(/^--/, "")] = argv[i + 1];
  for (const need of needed) {
    if (!out[need]) {
      console.error(`${path.basename(process.argv[1])}: --${need} is missing`);
      process.exit(2);
    }
  }
  return out;
}

// Playwright passes --no-sandbox itself; these keep Chromium off the network
// it has no business with.
// WebGL 2 without a GPU: Chromium's own software GL, SwiftShader under ANGLE
// (the page's renderer string reads "ANGLE (Google, Vulkan 1.3.0 (SwiftShader
// Device (Subzero) ...))"). Tried with Debian's chromium 156, headless under
// Playwright: WebGL 2 came up with and without --enable-unsafe-swiftshader,
// --use-angle=swiftshader and --disable-gpu alike. --enable-unsafe-swiftshader
// is what Chromium asks for before it lets a page use SwiftShader, so it is
// named here rather than left to Playwright's defaults (which pass it too).
async function launch(opt, extraArgs = []) {
  const { chromium } = require(path.resolve(opt.playwright, "playwright-core"));
  return chromium.launch({
    executablePath: opt.chromium,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
           "--disable-quic", "--enable-unsafe-swiftshader", ...extraArgs],
  });
}

// A page the design space's shape unless told otherwise; on another shape the
// design space sits centred in the canvas (fill) or is the canvas (letterbox).
async function openGame(browser, url, { width = 768, height = 1024, scale = 1 } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale, hasTouch: true });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("console", (m) => { if (m.type() === "error") problems.push("console: " + m.text()); });
  await page.goto(url);
  await page.evaluate(() => window.qc.ready);
  const cdp = await context.newCDPSession(page);
  return { context, page, cdp, problems };
}

// Design points (origin bottom left) to the page's CSS pixels: into the
// largest 3:4 rectangle centred in the canvas, as the game lays it out.
async function designToPage(page) {
  const box = await page.locator("#game").boundingBox();
  const scale = Math.min(box.width / 768, box.height / 1024);
  const x0 = box.x + (box.width - 768 * scale) / 2, y0 = box.y + (box.height - 1024 * scale) / 2;
  return (f) => ({ id: f.id, x: x0 + f.x * scale, y: y0 + (1024 - f.y) * scale });
}

// One tap of one finger, through the browser's own touch input, with the
// game stepped in between as a child's finger would take.
async function tap(game, x, y, framesDown = 3) {
  const at = await designToPage(game.page);
  const p = at({ id: 1, x, y });
  await game.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
  await game.page.evaluate((n) => window.qc.step(n), framesDown);
  await game.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await game.page.evaluate(() => window.qc.step(1));
}

// Chromium's own notes on its software GL (SwiftShader) reading a WebGL
// canvas back for its compositor, which it logs as console warnings of the
// page: "[.WebGL-0x...]GL Driver Message (OpenGL, Performance, ...): GPU stall
// due to ReadPixels". They say nothing about the page.
function chromiumGlNote(text) {
  return /^\[\.WebGL-[0-9a-fx]+\]GL Driver Message \(OpenGL, Performance,/.test(text);
}

module.exports = { options, launch, openGame, designToPage, tap, chromiumGlNote };
