// What only a real browser shows: the saved state (the key-value store and
// the home screen's shared picture) survives a reload, the share offers the
// picture as a download where there is no share sheet, and after one visit
// the game starts with the network gone.
//
// node page_checks.js --url URL --playwright DIR [--chromium PATH]
// Prints one line a check and "N passed, N failed"; exit status 1 on any failure.
"use strict";

const { options, launch, openGame, tap } = require("./driver");

const checks = [];
function check(name, fn) { checks.push({ name, fn }); }

const dumpOf = async (page) => JSON.parse(await page.evaluate(() => window.qc.dump()));
const steps = (page, n) => page.evaluate((n) => window.qc.step(n), n);

// The design point of the first node showing `picture`, through its parents' positions.
function placeOf(node, picture, at = { x: 0, y: 0 }) {
  const here = { x: at.x + node.position[0], y: at.y + node.position[1] };
  if (node.picture === picture) return here;
  for (const c of node.children || []) {
    const p = placeOf(c, picture, here);
    if (p) return p;
  }
  return null;
}

check("the store and the shared picture survive a reload; the share is a download", async (browser, url) => {
  const game = await openGame(browser, `${url}/index.html?manual`);
  const { page } = game;
  await tap(game, 398, 236);      // the splash's play picture
  await steps(page, 120);         // the home screen and its doors
  await tap(game, 90, 700 + 270); // the settings button, where the panel menu puts it
  await steps(page, 80);          // the panel opens
  const home = await dumpOf(page);
  const share = placeOf(home.scenes[home.scenes.length - 1].root, "share.png");
  if (!share) throw new Error("no share button on the home screen");
  const download = page.waitForEvent("download", { timeout: 10000 });
  await tap(game, share.x, share.y);
  const file = await download;
  if (file.suggestedFilename() !== "Image_Save.png") throw new Error(`the download is "${file.suggestedFilename()}"`);
  // A host callback the game keeps in its store.
  if (!(await page.evaluate(() => window.qc.hostCallback("ad_available")))) throw new Error("no ad callback");
  await steps(page, 40);
  const before = await dumpOf(page);
  if (!before.log.includes("Sharing Done")) throw new Error("the game never heard that the share was done");
  if (!(await page.evaluate(() => window.qc.persist()))) throw new Error("the writable folder could not be saved");

  await page.reload();
  await page.evaluate(() => window.qc.ready);
  const picture = await page.evaluate(() => window.qc.readData("Image_Save.png"));
  const png = [0x89, 0x50, 0x4e, 0x47];
  if (!picture || !png.every((b, i) => picture[i] === b)) throw new Error("Image_Save.png is gone after the reload");
  // Start-up rewrites the store; what it did not touch must have been read back.
  const store = await page.evaluate(() => window.qc.readData("UserDefault.kv"));
  const text = store ? String.fromCharCode(...store) : "";
  if (!/^b isAdColonyAdAvailable 1$/m.test(text)) throw new Error(`the store lost its value:\n${text}`);
  await game.context.close();
});

// On a phone the canvas is the whole screen (fill), the design space three
// pixels a point in its middle; or, asked for, the design space alone
// (letterbox). A tap through the browser's own touch input must still land on
// what the child sees.
for (const [query, want] of [["", [1080, 2340]], ["&fit=letterbox", [1080, 1440]]]) {
  check(`on a phone screen a tap lands where it is drawn (${want.join("x")})`, async (browser, url) => {
    const game = await openGame(browser, `${url}/index.html?manual${query}`, { width: 360, height: 780, scale: 3 });
    const { page } = game;
    const size = await page.evaluate(() => [document.getElementById("game").width, document.getElementById("game").height]);
    if (size[0] !== want[0] || size[1] !== want[1]) throw new Error(`the canvas has ${size.join("x")} pixels, not ${want.join("x")}`);
    const layerOf = (d) => d.scenes[d.scenes.length - 1].root.children.map((c) => c.class);
    await tap(game, 20, 20);  // off the play picture: the splash stays
    if (!layerOf(await dumpOf(page)).includes("SplashActivity")) throw new Error("a tap beside the play picture left the splash");
    await tap(game, 398, 236);
    await steps(page, 60);
    const layers = layerOf(await dumpOf(page));
    if (!layers.includes("HelloWorld")) throw new Error(`the play picture did not open the home screen (${layers})`);
    await game.context.close();
  });
}

// A lost WebGL context (the browser reclaims it, a phone's GPU resets) is
// asked back; once it is, every texture is made again from the pictures and the
// frame is the same as before the loss.
check("the frame after a lost WebGL context comes back is the frame before it", async (browser, url) => {
  const game = await openGame(browser, `${url}/index.html?test&scene=Dentist_View`);
  const { page } = game;
  if (await page.evaluate(() => window.qc.renderer) !== "gpu") throw new Error("the page does not draw through WebGL 2");
  await steps(page, 30);
  await page.evaluate(() => window.qc.background());  // the scene holds still
  await steps(page, 1);
  const shot = () => page.locator("#game").screenshot();
  const before = await shot();
  const lost = await page.evaluate(async () => {
    const canvas = document.getElementById("game");
    const gl = canvas.getContext("webgl2");
    const ext = gl.getExtension("WEBGL_lose_context");
    if (!ext) return "no WEBGL_lose_context";
    const event = (name, act) => new Promise((resolve) => {
      const timer = setTimeout(() => resolve(false), 5000);
      canvas.addEventListener(name, () => { clearTimeout(timer); resolve(true); }, { once: true });
      act();
    });
    if (!await event("webglcontextlost", () => ext.loseContext())) return "the context was never lost";
    window.qc.step(2);  // frames while it is gone draw nothing and break nothing
    // Restoring is allowed only once the lost event has been handled.
    await new Promise((r) => setTimeout(r, 0));
    if (!await event("webglcontextrestored", () => ext.restoreContext())) return "the context never came back";
    return gl.isContextLost() ? "still lost" : "";
  });
  if (lost) throw new Error(lost);
  await steps(page, 1);
  const after = await shot();
  if (!before.equals(after)) throw new Error("the frame after the context came back differs from the one before");
  if (game.problems.length) throw new Error(game.problems.join("; "));
  await game.context.close();
});

// Asked for the software renderer, the page draws its pixels into a 2D canvas.
check("?renderer=software draws in software", async (browser, url) => {
  const game = await openGame(browser, `${url}/index.html?test&renderer=software`);
  const { page } = game;
  const kind = await page.evaluate(() => [window.qc.renderer, window.qc.webgl]);
  if (kind[0] !== "software" || kind[1]) throw new Error(`the page draws with ${kind}`);
  const before = await page.evaluate(() => window.qc.frames);
  await steps(page, 3);
  if (await page.evaluate(() => window.qc.frames) <= before) throw new Error("no frames were drawn");
  await game.context.close();
});

check("after one visit the game can be installed and starts offline", async (browser, url) => {
  const game = await openGame(browser, `${url}/index.html`);
  const { page, context } = game;
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((r) => navigator.serviceWorker.addEventListener("controllerchange", r, { once: true }));
    }
  });
  // The test's browser profile is a private one, which alone keeps Chromium
  // from offering the install; anything else it names is the page's fault.
  const { installabilityErrors } = await game.cdp.send("Page.getInstallabilityErrors");
  const errors = installabilityErrors.map((e) => e.errorId).filter((id) => id !== "in-incognito");
  if (errors.length) throw new Error("not installable: " + errors.join(", "));
  await context.setOffline(true);
  await page.reload();
  await page.evaluate(() => window.qc.ready);
  await page.waitForFunction(() => window.qc.firstFrameMs !== null, null, { timeout: 10000 });
  const frames0 = await page.evaluate(() => window.qc.frames);
  await page.waitForTimeout(300);
  const frames1 = await page.evaluate(() => window.qc.frames);
  if (frames1 <= frames0) throw new Error("the game drew no frames offline");
  await context.close();
});

check("sound starts on the first touch, the tune with it", async (browser, url) => {
  const game = await openGame(browser, `${url}/index.html?manual`);
  const { page } = game;
  await steps(page, 10);
  if (await page.evaluate(() => !!window.qcAudio.ctx && window.qcAudio.ctx.state === "running")) {
    throw new Error("sound ran before any touch");
  }
  await tap(game, 398, 236);  // the splash's play picture starts the home tune
  await page.waitForFunction(() => window.qcAudio.ctx.state === "running" && window.qcAudio.music &&
                                   window.qcAudio.music.source && /MainScreen\.mp3$/.test(window.qcAudio.music.path),
                             null, { timeout: 5000 });
  await game.context.close();
});

// Each sound is as long as its file says once the encoder's padding is off,
// whether the browser cut the padding itself or the page had to.
check("every sound decodes, without the encoder's padding", async (browser, url) => {
  const game = await openGame(browser, `${url}/index.html?manual`);
  const wrong = await game.page.evaluate(async () => {
    const player = window.qcAudio, FS = Module.FS, pad = player.padding;
    const ctx = player.context();
    const out = [];
    const names = FS.readdir("/res").filter((n) => /\.(mp3|m4a)$/.test(n));
    if (names.length === 0) out.push("no sounds in the package");
    for (const name of names) {
      const bytes = FS.readFile("/res/" + name);
      const p = /m4a$/.test(name) ? pad.m4a(bytes) : pad.mp3(bytes);
      const got = await player.sound("/res/" + name);
      if (!got) { out.push(`${name}: not decoded`); continue; }
      if (!p || p.total === null) { out.push(`${name}: no padding record`); continue; }
      const want = p.total - p.lead - p.tail;
      if (Math.abs(got.length - want) > 1) out.push(`${name}: ${got.length} samples, the file says ${want}`);
      // As a browser that leaves the padding in would decode it.
      const whole = ctx.createBuffer(1, p.total, got.sampleRate);
      const cut = pad.trimmed(ctx, whole, p, got.sampleRate);
      if (cut.length !== want) out.push(`${name}: an untrimmed decode is cut to ${cut.length}, not ${want}`);
    }
    return out;
  });
  if (wrong.length) throw new Error(wrong.join("; "));
  await game.context.close();
});

async function main() {
  const opt = options(process.argv.slice(2), ["url", "playwright"]);
  const browser = await launch(opt);
  let passed = 0, failed = 0;
  for (const c of checks) {
    try {
      await c.fn(browser, opt.url);
      passed++;
      console.log(`ok   ${c.name}`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${c.name}: ${e && e.message || e}`);
    }
  }
  await browser.close();
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
