// Plays a replay in the page in headless Chromium, frame by frame, through the
// page's own input paths (touch events on the canvas, the back key as the
// browser's Escape, tilt as device motion, the page hidden and shown), and
// writes the page's dumps and pictures where the replay names them.
//
// node play_replay.js --url URL --replay FILE --playwright DIR [--seed N] [--scene NAME] [--chromium PATH]
//                     [--renderer gpu|software]   (default gpu: the page must draw through WebGL 2)
// Exit status 0 when the replay ran; the comparison is compare_runs.js's.
"use strict";

const fs = require("fs");
const { options, launch, openGame, designToPage } = require("./driver");

// The replay format of the headless runner (README.md), as far as a page needs it.
function parseReplay(text) {
  const events = [];
  text.split("\n").forEach((raw, n) => {
    const line = raw.replace(/#.*/, "").trim();
    if (!line) return;
    const w = line.split(/\s+/);
    const time = Number(w[0]);
    const kind = w[1];
    if (!Number.isFinite(time) || !kind) throw new Error(`replay line ${n + 1}: cannot read "${raw}"`);
    const e = { time, kind, line: n + 1 };
    if (kind === "down" || kind === "move" || kind === "up" || kind === "cancel") {
      e.fingers = [];
      for (let i = 2; i + 2 < w.length; i += 3) {
        e.fingers.push({ id: Number(w[i]), x: Number(w[i + 1]), y: Number(w[i + 2]) });
      }
    } else if (kind === "tilt") {
      e.tilt = w.slice(2, 5).map(Number);
    } else {
      e.text = w.slice(2).join(" ");
    }
    events.push(e);
  });
  return events;
}

async function main() {
  const opt = options(process.argv.slice(2), ["url", "replay", "playwright"]);
  const events = parseReplay(fs.readFileSync(opt.replay, "utf8"));
  const browser = await launch(opt);
  const query = new URLSearchParams({ seed: opt.seed || "1" });
  if (opt.scene) query.set("scene", opt.scene);
  const renderer = opt.renderer || "gpu";
  if (renderer === "software") query.set("renderer", "software");
  const game = await openGame(browser, `${opt.url}/index.html?test&${query}`);
  const { page, problems } = game;
  const drawing = await page.evaluate(() => window.qc.renderer);
  if (drawing !== renderer) throw new Error(`the page draws with the ${drawing} renderer, not ${renderer}`);
  const box = await page.locator("#game").boundingBox();
  if (Math.round(box.width) !== 768 || Math.round(box.height) !== 1024) {
    throw new Error(`the canvas is ${box.width}x${box.height}, not the 768x1024 the comparison needs`);
  }
  const at = await designToPage(page);
  // Each replay event is one touch event on the canvas, with the replay's
  // fingers and numbers, as a screen would send it. (The browser's own touch
  // input would split a several-finger event into one event a finger and drop
  // a move that goes nowhere; page_checks.js drives that input for real.)
  async function touch(e) {
    const pts = e.fingers.map(at);
    await page.evaluate(({ kind, pts }) => {
      const canvas = document.getElementById("game");
      const touches = pts.map((p) => new Touch({ identifier: p.id, target: canvas, clientX: p.x, clientY: p.y }));
      const type = { down: "touchstart", move: "touchmove", up: "touchend", cancel: "touchcancel" }[kind];
      canvas.dispatchEvent(new TouchEvent(type, { changedTouches: touches, touches, bubbles: true, cancelable: true }));
    }, { kind: e.kind, pts });
  }

  async function visibility(hidden) {
    await page.evaluate((hidden) => {
      Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
  }

  async function shot(file) {
    // The page as the child sees it, cut to the canvas.
    await page.locator("#game").screenshot({ path: file });
  }

  async function run(e) {
    switch (e.kind) {
      case "down": case "move": case "up": case "cancel": return touch(e);
      case "checkpoint": return;  // the headless runner's; the page keeps none
      case "back": return page.keyboard.press("Escape");
      case "background": return visibility(true);
      case "foreground": return visibility(false);
      case "banner": return page.evaluate((t) => window.qc.banner(t), e.text);
      case "tilt":
        return page.evaluate(([ax, ay, az]) => {
          const g = 9.81;
          window.dispatchEvent(new DeviceMotionEvent("devicemotion",
            { accelerationIncludingGravity: { x: -ax * g, y: -ay * g, z: -az * g }, interval: 16 }));
        }, e.tilt);
      case "shot": return shot(e.text);
      case "dump": {
        const json = await page.evaluate(() => window.qc.dump());
        if (json === null) throw new Error(`replay line ${e.line}: the page wrote no dump`);
        fs.writeFileSync(e.text, json);
        return;
      }
      default: throw new Error(`replay line ${e.line}: unknown event "${e.kind}"`);
    }
  }

  // As the headless runner: an event at T goes in at the start of the first
  // frame that begins at or after T, and the run ends a second after the last.
  const until = events.length ? events[events.length - 1].time + 1 : 5;
  const frames = Math.round(until * 60);
  let next = 0;
  for (let frame = 0; frame < frames; frame++) {
    const start = frame / 60;
    while (next < events.length && events[next].time <= start + 1e-9) await run(events[next++]);
    await page.evaluate(() => window.qc.step(1));
  }
  for (; next < events.length; next++) if (events[next].kind === "dump" || events[next].kind === "shot") await run(events[next]);

  await browser.close();
  if (problems.length) {
    console.error("play_replay: the page reported:\n  " + problems.join("\n  "));
    process.exit(1);
  }
}

main().catch((e) => {
  console.error("play_replay: " + (e && e.stack || e));
  process.exit(1);
});
