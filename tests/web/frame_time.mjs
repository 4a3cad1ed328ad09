// The frame time of a mission with twenty enemies (the frame-time bench scene) in the page against the
// desktop window's at the same pixel size, measured in turns in one run so that both see the same load on
// the machine. The page runs in Debian's Chromium as a phone held in landscape, WebGL 2 drawn on the CPU
// by SwiftShader, with the browser's frame rate left uncapped; the window is bench_desktop_frame_bench
// under a virtual X display (Mesa's llvmpipe, also on the CPU), at the quality level the page plays at.
//
//   HM_SITE=DIR HM_NODE_MODULES=DIR/node_modules HM_DESKTOP_BENCH=build/bench_desktop_frame_bench \
//     node tests/web/frame_time.mjs [ROUNDS]
//
// Prints each turn's medians, then the median of each side over all turns and their ratio.
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import path from "node:path";

import { frameGaps, kPhoneViewport, launchBrowser, percentile, serveSite } from "./page_tools.mjs";

const site = process.env.HM_SITE;
const modules = process.env.HM_NODE_MODULES;
const bench = process.env.HM_DESKTOP_BENCH;
const rounds = Number(process.argv[2] ?? 3);
if (!site || !modules || !bench || !Number.isInteger(rounds) || rounds < 1) {
  console.error("usage: HM_SITE=DIR HM_NODE_MODULES=DIR HM_DESKTOP_BENCH=BINARY node frame_time.mjs [ROUNDS]");
  process.exit(2);
}
const kPageFrames = 240;
const kWindowFrames = 600;  // the bench leaves out its first 60
const kStepMs = 120000;
const puppeteer = createRequire(path.join(modules, "x.js"))("puppeteer-core");

// The page's frames: the scene's median frame gap, with the canvas's size in device pixels and the
// quality level the game chose.
async function measurePage(browser, url) {
  const context = await browser.createBrowserContext();  // a fresh store each time: the first run's quality
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(kStepMs);
    await page.setViewport(kPhoneViewport);
    await page.goto(url);
    await page.waitForFunction(() => window.hundredMissions?.dump()?.scene === "MainMenu", { polling: 100 });
    if (!(await page.evaluate(() => window.hundredMissions.run('scene "Bench Mission 20"'))))
      throw new Error("the page did not open the bench scene");
    await page.waitForFunction(() => window.hundredMissions.dump().enemies.alive >= 20, { polling: 100 });
    await frameGaps(page, 30);  // the first frames load the scene's textures and meshes
    const gaps = await frameGaps(page, kPageFrames);
    const [width, height, quality] = await page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      return [canvas.width, canvas.height, window.hundredMissions.dump().qualityLevel];
    });
    return { median: percentile(gaps, 50), p90: percentile(gaps, 90), width, height, quality };
  } finally {
    await context.close();
  }
}

// The window's frames at the same size and quality, as the bench reports them.
function measureWindow(width, height, quality) {
  return new Promise((resolve, reject) => {
    const screen = `${Math.max(width, 1280)}x${Math.max(height, 720)}x24`;
    const child = spawn("xvfb-run", ["-a", "-s", `-screen 0 ${screen}`, bench, String(kWindowFrames), `${width}x${height}`,
      String(quality)], { stdio: ["ignore", "ignore", "pipe"] });
    let err = "";
    child.stderr.on("data", (d) => (err += d));
    child.on("error", reject);
    child.on("close", (code) => {
      const m = err.match(/desktop frame time over \d+ frames: median ([\d.]+) ms, p90 ([\d.]+) ms/);
      if (code !== 0 || !m) reject(new Error(`the window's bench failed (exit ${code}): ${err.slice(-400)}`));
      else resolve({ median: Number(m[1]), p90: Number(m[2]) });
    });
  });
}

const server = await serveSite(site);
// Uncapped: the page draws its next frame as soon as the last one is done, as the bench's window does.
const browser = await launchBrowser(puppeteer, ["--disable-frame-rate-limit", "--disable-gpu-vsync"]);
const pages = [], windows = [];
try {
  for (let round = 1; round <= rounds; ++round) {
    const p = await measurePage(browser, server.url);
    const w = await measureWindow(p.width, p.height, p.quality);
    pages.push(p.median);
    windows.push(w.median);
    console.log(`turn ${round}: page ${p.median.toFixed(1)} ms (p90 ${p.p90.toFixed(1)}), window ${w.median.toFixed(1)} ms ` +
      `(p90 ${w.p90.toFixed(1)}) at ${p.width}x${p.height} pixels, quality ${p.quality}`);
  }
} finally {
  await browser.close();
  server.close();
}
const median = (values) => percentile([...values].sort((a, b) => a - b), 50);
const page = median(pages), window = median(windows);
console.log(`twenty enemies, median frame time over ${rounds} turns: page ${page.toFixed(1)} ms, window ${window.toFixed(1)} ms, ` +
  `ratio ${(page / window).toFixed(2)}`);
