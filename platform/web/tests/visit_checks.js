// The web version as a parent meets it: a first visit over a slow phone
// network (the loading page, the bytes and the time to the first frame), an
// update that arrives (and works offline), a save kept although the browser
// closed at once, a room that waits for files still on their way, and a whole
// tour of the game with not one console warning or error.
//
// node visit_checks.js --site DIR --playwright DIR [--chromium PATH] [--only TEXT]   (TEXT: a part of a check's name)
// Prints one line a check (with its figures) and "N passed, N failed"; exit status 1 on any failure.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn, execFileSync } = require("child_process");
const { options, launch, designToPage, tap, chromiumGlNote } = require("./driver");

const HERE = __dirname;
const ROOT = path.resolve(HERE, "../../..");
const WEEK_AGO = Date.now() / 1000 - 7 * 24 * 3600;

const checks = [];
function check(name, fn) { checks.push({ name, fn }); }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const steps = (page, n) => page.evaluate((n) => window.qc.step(n), n);
const dumpOf = async (page) => JSON.parse(await page.evaluate(() => window.qc.dump()));
const runningLayer = (d) => {
  const root = d.scenes[d.scenes.length - 1].root;
  return (root.children || []).map((c) => c.class).find((c) => c !== "Scene") || root.class;
};
// A file of the writable folder as the page has it: size, SHA-256, and the picture's size once decoded.
async function digestOf(name) {
  let bytes;
  try {
    bytes = window.Module.FS.readFile("/data/" + name);
  } catch (e) {
    return null;
  }
  const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  const out = { size: bytes.length, sha256: Array.from(hash, (b) => b.toString(16).padStart(2, "0")).join("") };
  try {
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    Object.assign(out, { width: bitmap.width, height: bitmap.height });
  } catch (e) {
    out.error = String(e);
  }
  return out;
}
const missingLines = (d) => d.log.filter((l) => /not found|missing/i.test(l));

// A site of our own: a copy of the build, the files dated a week back as a
// server keeps them, served by serve_site.py from behind a link.
class Site {
  constructor(work, { gzip = false } = {}) {
    this.work = work;
    this.link = path.join(work, "current");
    this.log = path.join(work, "requests.log");
    this.gzip = gzip;
  }
  // A copy of the build; `mark` tells its qc.js apart, and `aged` dates it a
  // week back, as a site visited long after its upload.
  static copy(from, to, mark, aged) {
    fs.cpSync(from, to, { recursive: true });
    if (mark) {
      fs.appendFileSync(path.join(to, "qc.js"), `\nwindow.qcBuildMark = ${JSON.stringify(mark)};\n`);
      execFileSync("cmake", [`-DSITE=${to}`, "-P", path.join(ROOT, "platform/web/stamp_build.cmake")]);
    }
    if (aged) for (const f of fs.readdirSync(to)) fs.utimesSync(path.join(to, f), WEEK_AGO, WEEK_AGO);
    return fs.readFileSync(path.join(to, "build.txt"), "utf8").trim();
  }
  serve(dir) {
    fs.rmSync(this.link, { force: true });
    fs.symlinkSync(path.resolve(dir), this.link);
  }
  requests() { return fs.existsSync(this.log) ? fs.readFileSync(this.log, "utf8").split("\n").filter(Boolean) : []; }
  clearLog() { fs.rmSync(this.log, { force: true }); }
  async start() {
    const s = require("net").createServer();
    await new Promise((r) => s.listen(0, "127.0.0.1", r));
    this.port = s.address().port;
    await new Promise((r) => s.close(r));
    const args = [path.join(HERE, "serve_site.py"), this.link, String(this.port), this.log];
    if (this.gzip) args.push("--gzip");
    this.proc = spawn("python3", args, { stdio: "inherit" });
    for (let i = 0; i < 100; i++) {
      try {
        await new Promise((ok, no) => require("http").get(`${this.url}/index.html`, (r) => { r.resume(); ok(); }).on("error", no));
        return;
      } catch (e) {
        await sleep(100);
      }
    }
    throw new Error("the test server did not start");
  }
  get url() { return `http://127.0.0.1:${this.port}`; }
  stop() {
    if (this.proc) this.proc.kill();
    this.proc = null;
  }
}

// The build (or `dir`) served by a site of our own, to a fresh browser; `fn`
// gets the site and a browser context of the size given.
async function visit(opt, work, { gzip = false, dir = opt.site, context: size = {} } = {}, fn) {
  const site = new Site(work, { gzip });
  site.serve(dir);
  await site.start();
  const browser = await launch(opt);
  try {
    const context = await browser.newContext({ viewport: { width: 768, height: 1024 }, hasTouch: true, ...size });
    return await fn(site, context);
  } finally {
    await browser.close();
    site.stop();
  }
}

// A page of the game, with every console warning and error noted.
async function open(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("console", (m) => { if ((m.type() === "error" || m.type() === "warning") && !chromiumGlNote(m.text())) problems.push(`console ${m.type()}: ${m.text()}`); });
  await page.goto(url);
  await page.evaluate(() => window.qc.ready);
  return { page, problems, context, cdp: await context.newCDPSession(page) };
}

// Reads qc's property once the page, which may load itself again, has it.
async function settleOn(page, fn, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    try {
      const v = await page.evaluate(fn);
      if (v) return v;
    } catch (e) {
      // The page was reloading.
    }
    if (Date.now() > until) return null;
    await sleep(200);
  }
}

check("a first visit over a slow phone network: a friendly page, then the splash", async (opt, work) => {
  const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625 };
  return visit(opt, work, { gzip: true, context: phone }, async (site, context) => {
    const page = await context.newPage();
    const problems = [];
    page.on("console", (m) => { if ((m.type() === "error" || m.type() === "warning") && !chromiumGlNote(m.text())) problems.push(m.text()); });
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions",
                   { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
    const seen = [];
    const watch = setInterval(async () => {
      try {
        seen.push(await page.evaluate(() => {
          const l = document.getElementById("loading");
          return { shown: !!l && getComputedStyle(l).display !== "none", text: document.body.innerText,
                   colour: l ? getComputedStyle(l).backgroundImage : "", bar: document.querySelector("#bar div")?.style.width };
        }));
      } catch (e) {
        // Between the navigation and the page.
      }
    }, 100);
    await page.goto(`${site.url}/index.html`, { waitUntil: "commit" });
    await page.waitForFunction(() => window.qc && window.qc.firstFrameMs !== null, null, { timeout: 30000 });
    clearInterval(watch);
    const first = await page.evaluate(() => {
      const at = window.qc.firstFrameMs;
      const nav = performance.getEntriesByType("navigation")[0];
      const before = performance.getEntriesByType("resource").filter((e) => e.responseEnd <= at);
      return { at, bytes: nav.transferSize + before.reduce((n, e) => n + e.transferSize, 0),
               files: before.map((e) => e.name.split("/").pop()) };
    });
    const shown = runningLayer(await dumpOf(page));
    if (shown !== "SplashActivity") throw new Error(`the first frame shows ${shown}, not the splash`);
    const loadingSeen = seen.filter((s) => s.shown);
    if (loadingSeen.length === 0) throw new Error("the loading page never showed");
    for (const s of loadingSeen) {
      if (!/Quibbleton\s*Clinic/.test(s.text)) throw new Error(`the loading page shows "${s.text}", not the game's title`);
      if (/\d+\s*\/\s*\d+|bytes|Downloading/i.test(s.text)) throw new Error(`the loading page shows "${s.text}"`);
      if (!/gradient/.test(s.colour)) throw new Error("the loading page is not in the splash's colours");
    }
    if (!loadingSeen.some((s) => s.bar && s.bar !== "0%" && s.bar !== "0px")) throw new Error("the progress bar never moved");
    if (first.files.includes("rest.pack")) throw new Error("the rooms' pack was fetched before the first frame");
    if (first.bytes >= 4e6) throw new Error(`${first.bytes} bytes came before the first frame`);
    const roomsAt = await page.waitForFunction(() => !window.Module.qcResourcesArriving() && performance.now(), null,
                                               { timeout: 60000 }).then((h) => h.jsonValue());
    if (problems.length) throw new Error(problems.join("; "));
    return `first frame at ${Math.round(first.at)} ms after ${(first.bytes / 1e6).toFixed(2)} MB ` +
           `(${first.files.join(", ")}); the rooms there at ${Math.round(roomsAt)} ms`;
  });
});

check("an update arrives on the next visit, whole, and offline too", async (opt, work) => {
  // A's files are a week old, which lets the browser keep them without asking
  // the server again; B is the upload of today.
  const a = Site.copy(opt.site, path.join(work, "A"), "A", true);
  const b = Site.copy(opt.site, path.join(work, "B"), "B", false);
  if (a === b) throw new Error("versions A and B have the same build name");
  return visit(opt, work, { dir: path.join(work, "A") }, async (site, context) => {
    // Drawn in software: under headless Chromium's software WebGL the worker's
    // registration right after the first frame did not come within the
    // check's patience, and what is checked here, the files of a build, does
    // not depend on how the frame is drawn.
    const game = await open(context, `${site.url}/index.html?renderer=software`);
    const { page } = game;
    // The first visit: the worker comes once the game has every file.
    const cached = await settleOn(page, async () => {
      const keys = await caches.keys();
      return navigator.serviceWorker.controller && keys.length ? keys : null;
    }, 30000);
    if (!cached || cached.join() !== `quibbleton-${a}`) throw new Error(`after the first visit the caches are ${cached}`);
    if ((await page.evaluate(() => window.qcBuildMark)) !== "A") throw new Error("version A is not what runs");

    site.serve(path.join(work, "B"));
    site.clearLog();
    await page.reload();
    const mark = await settleOn(page, () => window.qcBuildMark === "B" && window.qc && window.qc.firstFrameMs !== null &&
                                            navigator.serviceWorker.controller ? "B" : null, 30000);
    if (!mark) throw new Error(`after the update and a reload the page runs ${await page.evaluate(() => window.qcBuildMark)}`);
    const fetched = site.requests().filter((l) => /^GET \/qc\.js 200$/.test(l));
    if (fetched.length === 0) throw new Error("the server never saw qc.js fetched again:\n" + site.requests().join("\n"));
    const caches1 = await page.evaluate(async () => {
      const keys = await caches.keys();
      const out = {};
      for (const k of keys) {
        const c = await caches.open(k);
        out[k] = {};
        for (const f of ["qc.js", "index.html", "first.pack", "rest.pack"]) {
          const r = await c.match(f);
          out[k][f] = r ? await r.text().then((t) => /qcBuildMark = "([AB])"/.exec(t)?.[1] || t.length) : null;
        }
      }
      return out;
    });
    const names = Object.keys(caches1);
    if (names.join() !== `quibbleton-${b}`) throw new Error(`after the update the caches are ${names}`);
    const files = caches1[names[0]];
    if (files["qc.js"] !== "B" || Object.values(files).some((v) => v === null)) {
      throw new Error("the new cache holds " + JSON.stringify(files));
    }

    site.stop();
    await page.reload();
    await page.evaluate(() => window.qc.ready);
    await page.waitForFunction(() => window.qc.firstFrameMs !== null, null, { timeout: 10000 });
    if ((await page.evaluate(() => window.qcBuildMark)) !== "B") throw new Error("offline, the page is not version B");
    if (game.problems.length) throw new Error(game.problems.join("; "));
    return `A ${a} -> B ${b}; qc.js fetched ${fetched.length} time(s) after the switch`;
  });
});

check("the dentist's picture is kept whole although the browser closes at once", async (opt, work) => {
  const site = new Site(work);
  site.serve(opt.site);
  await site.start();
  const profile = path.join(work, "profile");
  const { chromium } = require(path.resolve(opt.playwright, "playwright-core"));
  const start = () => chromium.launchPersistentContext(profile, {
    executablePath: opt.chromium, viewport: { width: 768, height: 1024 }, hasTouch: true,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"],
  });
  let context = await start();
  try {
    const game = await open(context, `${site.url}/index.html?manual&scene=Dentist_View`);
    await steps(game.page, 60);
    if (await game.page.evaluate(() => window.qc.readData("Image_Save.png"))) throw new Error("a picture was there before the save");
    await tap(game, 100, 640);  // the paint button: the picture, then the design studio
    const tapped = Date.now();
    const saved = await game.page.evaluate(digestOf, "Image_Save.png");
    if (!saved) throw new Error("the paint button saved no picture");
    const closedAfter = Date.now() - tapped;
    if (closedAfter > 300) throw new Error(`the check took ${closedAfter} ms to close the browser: not "at once"`);
    await context.close();

    context = await start();
    const again = await open(context, `${site.url}/index.html?manual`);
    const back = await again.page.evaluate(digestOf, "Image_Save.png");
    if (!back) throw new Error("Image_Save.png is gone after the browser closed");
    if (back.size !== saved.size || back.sha256 !== saved.sha256) {
      throw new Error(`Image_Save.png came back as ${back.size} bytes (${back.sha256}), not the ${saved.size} saved (${saved.sha256})`);
    }
    if (!back.width || !back.height) throw new Error("Image_Save.png does not decode: " + back.error);
    const problems = [...game.problems, ...again.problems];
    if (problems.length) throw new Error(problems.join("; "));
    return `${saved.size} bytes, ${back.width}x${back.height}, the browser closing ${closedAfter} ms after the tap`;
  } finally {
    await context.close().catch(() => {});
    site.stop();
  }
});

check("a room asked for before its files arrive opens once they are there", async (opt, work) => {
  return visit(opt, work, {}, async (site, context) => {
    let release;
    const held = new Promise((r) => { release = r; });
    await context.route("**/rest.pack", async (route) => { await held; await route.continue(); });
    const game = await open(context, `${site.url}/index.html?manual&scene=Level_Selection`);
    const { page } = game;
    await steps(page, 60);
    if (!(await page.evaluate(() => window.Module.qcResourcesArriving()))) throw new Error("the rooms were there at once");
    await tap(game, 210, 715);  // the stomach check's card
    await steps(page, 120);
    const waiting = await dumpOf(page);
    if (runningLayer(waiting) !== "Level_Selection") throw new Error(`the room opened without its files (${runningLayer(waiting)})`);
    release();
    await page.waitForFunction(() => !window.Module.qcResourcesArriving(), null, { timeout: 20000 });
    await steps(page, 90);
    const after = await dumpOf(page);
    if (runningLayer(after) !== "Stomuch_View") throw new Error(`once the files came, ${runningLayer(after)} runs`);
    if (missingLines(after).length) throw new Error("missing files: " + missingLines(after).join("; "));
    if (game.problems.length) throw new Error(game.problems.join("; "));
    return "held at level selection for 2 s, then the stomach check";
  });
});

// The tour of the benchmarks, played through the browser's own touch input,
// with sound, storage and the service worker as a visitor has them.
check("a whole tour of the game logs no console warning or error", async (opt, work) => {
  return visit(opt, work, {}, async (site, context) => {
    const game = await open(context, `${site.url}/index.html?manual`);
    const { page, cdp } = game;
    const debugLines = [];
    page.on("console", (m) => { if (m.type() === "debug") debugLines.push(m.text()); });
    await page.waitForFunction(() => !window.Module.qcResourcesArriving(), null, { timeout: 20000 });
    const at = await designToPage(page);
    const events = fs.readFileSync(path.join(ROOT, "bench/scenes/tour.replay"), "utf8").split("\n")
      .map((l) => l.replace(/#.*/, "").trim()).filter(Boolean).map((l) => l.split(/\s+/));
    let frame = 0;
    for (const [time, kind, id, x, y] of events) {
      const due = Math.round(Number(time) * 60);
      if (due > frame) await steps(page, due - frame);
      frame = Math.max(frame, due);
      if (kind === "back") {
        await page.keyboard.press("Escape");
      } else if (kind === "down" || kind === "up") {
        const p = at({ id: Number(id), x: Number(x), y: Number(y) });
        await cdp.send("Input.dispatchTouchEvent", kind === "down"
          ? { type: "touchStart", touchPoints: [{ x: p.x, y: p.y, id: 1 }] } : { type: "touchEnd", touchPoints: [] });
      } else {
        throw new Error(`the tour has an event this check does not play: ${kind}`);
      }
    }
    await steps(page, 60);
    // A touch the system takes away (a call, a gesture of the browser's own).
    const p = at({ id: 1, x: 384, y: 512 });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
    await steps(page, 2);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchCancel", touchPoints: [] });
    await steps(page, 30);
    const d = await dumpOf(page);
    if (missingLines(d).length) throw new Error("missing files: " + missingLines(d).join("; "));
    if (!debugLines.length) throw new Error("the game's log never reached the console's debug output");
    if (game.problems.length) throw new Error(game.problems.join("; "));
    return `${events.length} events, ${debugLines.length} debug lines, ending in ${runningLayer(d)}`;
  });
});

async function main() {
  const opt = options(process.argv.slice(2), ["site", "playwright"]);
  let passed = 0, failed = 0;
  for (const c of checks) {
    if (opt.only && !c.name.includes(opt.only)) continue;
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "qc-visit-"));
    try {
      const figures = await c.fn(opt, work);
      passed++;
      console.log(`ok   ${c.name}${figures ? ": " + figures : ""}`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${c.name}: ${e && e.message || e}`);
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
  console.log(`web visits: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
