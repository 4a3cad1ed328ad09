// The page in Debian's Chromium (headless, a phone's landscape screen with touch): it loads, runs the
// game's start-up, keeps the store in IndexedDB across a reload, and opens again with no network.
//
//   HM_SITE=DIR HM_NODE_MODULES=DIR/node_modules [HM_SHOTS=DIR] node tests/web/page_test.mjs
//
// DIR is what `scripts/web.sh --out` wrote; HM_NODE_MODULES holds puppeteer-core; HM_SHOTS receives the
// screenshots (default: a folder under the system's temporary folder); HM_DEBUG=1 echoes the page's console.
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

const site = process.env.HM_SITE && path.resolve(process.env.HM_SITE);
const modules = process.env.HM_NODE_MODULES;
if (!site || !modules) {
  console.error("usage: HM_SITE=DIR HM_NODE_MODULES=DIR node page_test.mjs");
  process.exit(2);
}
const shots = process.env.HM_SHOTS ?? fs.mkdtempSync(path.join(os.tmpdir(), "hm-web-page-"));
fs.mkdirSync(shots, { recursive: true });
const puppeteer = createRequire(path.join(modules, "x.js"))("puppeteer-core");

// A static server for the page on the loopback address only.
const types = { ".html": "text/html", ".js": "text/javascript", ".json": "application/json", ".wasm": "application/wasm" };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
  const file = path.join(site, name);
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const results = [];
function check(name, ok, detail = "") {
  results.push(ok);
  console.log(`${ok ? "ok  " : "FAIL"}  ${name}${ok || !detail ? "" : `: ${detail}`}`);
}

const browser = await puppeteer.launch({
  executablePath: process.env.HM_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 915, height: 412, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true });
  page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  if (process.env.HM_DEBUG) page.on("console", (m) => console.log("console:", m.text().slice(0, 150)));

  const logs = (dump) => (dump?.log ?? []).map((l) => l.text);
  const loaded = async () => {
    const started = Date.now();
    await page.waitForFunction(() => window.hundredMissions && window.hundredMissions.dump() !== null, { timeout: 120000 });
    return { dump: await page.evaluate(() => window.hundredMissions.dump()), ms: Date.now() - started };
  };

  await page.goto(url);
  const first = await loaded();
  await page.screenshot({ path: path.join(shots, "first-load.png") });
  console.log(`first load: the start-up ran in ${first.ms} ms`);
  check("the first start reaches the main menu", first.dump.scene === "MainMenu", first.dump.scene);
  check("the first start is a first run", logs(first.dump).includes("First Time Opening"), logs(first.dump).join(" | "));
  await page.evaluate(() => window.hundredMissions.saved());
  await page.evaluate(() => navigator.serviceWorker.ready);

  await page.reload();
  const second = await loaded();
  check("after a reload the store is found", logs(second.dump).includes("NOT First Time Opening"), logs(second.dump).join(" | "));
  // The paths of the files kept in IndexedDB.
  const storedFiles = () => page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open("/data");
    open.onerror = () => resolve([]);
    open.onsuccess = () => {
      const db = open.result;
      const keys = db.transaction(db.objectStoreNames[0]).objectStore(db.objectStoreNames[0]).getAllKeys();
      keys.onsuccess = () => resolve(keys.result);
    };
  }));
  const stored = await storedFiles();
  check("the store is a file in IndexedDB", stored.includes("/data/prefs.sqlite3"), JSON.stringify(stored));

  // A file written in the data folder reaches IndexedDB within half a second, unasked.
  await page.evaluate(() => Module.FS.writeFile("/data/probe-1", "x"));
  await new Promise((resolve) => setTimeout(resolve, 500));
  check("a change is saved to IndexedDB within 0.5 s", (await storedFiles()).includes("/data/probe-1"));
  // Hiding the page saves at once.
  await page.evaluate(() => {
    Module.FS.writeFile("/data/probe-2", "x");
    window.dispatchEvent(new PageTransitionEvent("pagehide"));
  });
  await new Promise((resolve) => setTimeout(resolve, 100));
  check("leaving the page saves at once", (await storedFiles()).includes("/data/probe-2"));
  check("the browser was asked to keep the storage", consoleLines.some((l) => l.startsWith("Storage ")),
    consoleLines.slice(0, 5).join(" | "));

  await page.setOfflineMode(true);
  await page.reload();
  const offline = await loaded();
  await page.screenshot({ path: path.join(shots, "offline.png") });
  check("with no network the page opens from its offline copy", offline.dump.scene === "MainMenu", offline.dump.scene);
} catch (e) {
  check("the page test ran to its end", false, e.message);
} finally {
  await browser.close();
  server.close();
}
const failed = results.filter((ok) => !ok).length;
console.log(`screenshots in ${shots}`);
console.log(`page: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
