// Compares what the page wrote with what the headless runner wrote for the
// same replay and seed: dumps must be equal (scene graph, sounds, host calls,
// log), pictures equal within a tolerance (the browser's PNG decoder and
// the screenshot path may round a colour by one).
//
// node compare_runs.js --playwright DIR [--chromium PATH] (dump|shot) EXPECTED ACTUAL ...
// Prints one line a pair and "N passed, N failed"; exit status 1 on any failure.
"use strict";

const fs = require("fs");
const path = require("path");
const { launch } = require("./driver");

// A channel may differ by this much anywhere...
const PIXEL_TOLERANCE = 8;
// ...and by more on this share of the pixels at most (edges that a renderer
// rounds differently).
const MAX_SHARE_OFF = 0.002;

function firstDifference(a, b, where) {
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || (a === null) !== (b === null)) {
    return `${where}: ${JSON.stringify(a)} != ${JSON.stringify(b)}`;
  }
  if (a && typeof a === "object") {
    if (Array.isArray(a) && a.length !== b.length) return `${where}: ${a.length} entries != ${b.length}`;
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    for (const k of keys) {
      const d = firstDifference(a[k], b[k], `${where}/${k}`);
      if (d) return d;
    }
    return null;
  }
  return a === b ? null : `${where}: ${JSON.stringify(a)} != ${JSON.stringify(b)}`;
}

function compareDumps(expectedFile, actualFile) {
  const expected = JSON.parse(fs.readFileSync(expectedFile, "utf8"));
  const actual = JSON.parse(fs.readFileSync(actualFile, "utf8"));
  return firstDifference(expected, actual, "");
}

async function comparePictures(page, expectedFile, actualFile) {
  const load = (f) => "data:image/png;base64," + fs.readFileSync(f).toString("base64");
  return page.evaluate(async ({ a, b, tol }) => {
    async function pixels(url) {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return { w: c.width, h: c.height, data: g.getImageData(0, 0, c.width, c.height).data };
    }
    const [x, y] = await Promise.all([pixels(a), pixels(b)]);
    if (x.w !== y.w || x.h !== y.h) return { size: `${x.w}x${x.h} != ${y.w}x${y.h}` };
    let off = 0, worst = 0, sum = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let m = 0;
      for (let c = 0; c < 3; c++) m = Math.max(m, Math.abs(x.data[i + c] - y.data[i + c]));
      if (m > tol) off++;
      worst = Math.max(worst, m);
      sum += m;
    }
    const n = x.data.length / 4;
    return { share: off / n, worst, mean: sum / n };
  }, { a: load(expectedFile), b: load(actualFile), tol: PIXEL_TOLERANCE });
}

async function main() {
  const a = process.argv.slice(2);
  let playwright = null, chromium = process.env.QC_CHROMIUM || "chromium";
  const pairs = [];
  for (let i = 0; i < a.length;) {
    if (a[i] === "--playwright") { playwright = a[i + 1]; i += 2; continue; }
    if (a[i] === "--chromium") { chromium = a[i + 1]; i += 2; continue; }
    pairs.push({ kind: a[i], expected: a[i + 1], actual: a[i + 2] });
    i += 3;
  }
  let passed = 0, failed = 0;
  let browser = null, page = null;
  for (const p of pairs) {
    const name = `${p.kind} ${path.basename(p.actual)}`;
    let problem;
    try {
      if (p.kind === "dump") {
        problem = compareDumps(p.expected, p.actual);
      } else if (p.kind === "shot") {
        if (!page) {
          browser = await launch({ playwright, chromium });
          page = await browser.newPage();
        }
        const r = await comparePictures(page, p.expected, p.actual);
        if (r.size) problem = `picture sizes differ: ${r.size}`;
        else if (r.share > MAX_SHARE_OFF) {
          problem = `${(r.share * 100).toFixed(3)}% of the pixels differ by more than ${PIXEL_TOLERANCE} (worst ${r.worst})`;
        } else {
          console.log(`  ${name}: mean difference ${r.mean.toFixed(3)}, worst ${r.worst}, ${(r.share * 100).toFixed(3)}% beyond ${PIXEL_TOLERANCE}`);
        }
      } else {
        problem = `unknown comparison "${p.kind}"`;
      }
    } catch (e) {
      problem = String(e && e.message || e);
    }
    if (problem) {
      failed++;
      console.log(`FAIL ${name}: ${problem}`);
    } else {
      passed++;
      console.log(`ok   ${name}`);
    }
  }
  if (browser) await browser.close();
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exit(failed || !pairs.length ? 1 : 0);
}

main();
