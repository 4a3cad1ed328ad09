// What the page's browser tests share: a static server for the page's files and Debian's Chromium as a
// phone held in landscape.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".json": "application/json", ".wasm": "application/wasm" };

// Serves the files `scripts/web.sh --out` wrote on the loopback address only, at a port of the system's
// choosing. Resolves to its address and a way to stop it.
export async function serveSite(site) {
  const root = path.resolve(site);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// A phone's landscape screen: 915x412 CSS pixels at a pixel ratio of 2, with touch.
export const kPhoneViewport = { width: 915, height: 412, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };

// Debian's Chromium (or HM_CHROMIUM) headless, WebGL 2 drawn by SwiftShader on the CPU; `args` adds
// switches.
export function launchBrowser(puppeteer, args = []) {
  return puppeteer.launch({
    executablePath: process.env.HM_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", ...args],
  });
}

// The gaps between the page's next `count` animation frames in milliseconds, sorted: the frame time the
// player sees (the browser's drawing included).
export function frameGaps(page, count) {
  return page.evaluate((n) => new Promise((resolve) => {
    const gaps = [];
    let last = 0;
    const step = (t) => {
      if (last) gaps.push(t - last);
      last = t;
      if (gaps.length < n) requestAnimationFrame(step);
      else resolve(gaps.sort((a, b) => a - b));
    };
    requestAnimationFrame(step);
  }), count);
}

// The p-th percentile of sorted values (p from 0 to 100).
export const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
