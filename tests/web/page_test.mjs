// The page in Debian's Chromium (headless, a phone's landscape screen of 915x412 CSS pixels with touch),
// played as a phone's player would: from the splash by taps to Mission 1, the stick, the look area and
// the FIRE button held at once, an enemy killed, the back gesture pausing, the mission won, and after a
// reload the money and stars kept in IndexedDB; the tab hidden and shown, the phone held upright, and the
// page opened again with no network. Kills go through the runner's script language (the page's
// hundredMissions.run), which the fingers cannot aim in time.
//
//   HM_SITE=DIR HM_NODE_MODULES=DIR/node_modules [HM_SHOTS=DIR] node tests/web/page_test.mjs
//
// DIR is what `scripts/web.sh --out` wrote; HM_NODE_MODULES holds puppeteer-core; HM_SHOTS receives the
// screenshots (default: a folder under the system's temporary folder); HM_DEBUG=1 echoes the page's console.
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

import { frameGaps, kPhoneViewport, launchBrowser, percentile, serveSite } from "./page_tools.mjs";

const site = process.env.HM_SITE && path.resolve(process.env.HM_SITE);
const modules = process.env.HM_NODE_MODULES;
if (!site || !modules) {
  console.error("usage: HM_SITE=DIR HM_NODE_MODULES=DIR node page_test.mjs");
  process.exit(2);
}
const shots = process.env.HM_SHOTS ?? fs.mkdtempSync(path.join(os.tmpdir(), "hm-web-page-"));
fs.mkdirSync(shots, { recursive: true });
const puppeteer = createRequire(path.join(modules, "x.js"))("puppeteer-core");

const server = await serveSite(site);
const url = server.url;

// However the browser behaves, the test ends: a run past this is a failure.
const kWholeTestMs = 8 * 60 * 1000;
setTimeout(() => {
  console.log(`FAIL  the page test did not end within ${kWholeTestMs / 60000} minutes`);
  process.exit(1);
}, kWholeTestMs).unref();

const results = [];
function check(name, ok, detail = "") {
  results.push(ok);
  console.log(`${ok ? "ok  " : "FAIL"}  ${name}${ok || !detail ? "" : `: ${detail}`}`);
}

const browser = await launchBrowser(puppeteer);
// Every step waits at most this long, so a page that stops answering fails the test instead of hanging it.
const kStepMs = 60000;
const kViewport = kPhoneViewport;

try {
  const page = await browser.newPage();
  page.setDefaultTimeout(kStepMs);
  await page.setViewport(kViewport);
  page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  if (process.env.HM_DEBUG) page.on("console", (m) => console.log("console:", m.text().slice(0, 150)));
  const touch = await page.createCDPSession();

  // The game's log comes to the console as "[level] text". Each dump holds the sounds since the one
  // before: they are gathered here.
  let seenSounds = [];
  const dump = async () => {
    const d = await page.evaluate(() => window.hundredMissions.dump());
    seenSounds.push(...(d?.sounds ?? []));
    return d;
  };
  const logged = (text, from = 0) => consoleLines.slice(from).some((l) => l.replace(/^\[\w+\] /, "") === text);
  const recentLogs = () => consoleLines.slice(-6).join(" | ");
  const untilOn = async (tab, what, test) => {
    try {
      await tab.waitForFunction(test, { timeout: kStepMs, polling: 50 });
      return true;
    } catch (e) {
      check(what, false, `not within ${kStepMs / 1000} s`);
      throw e;
    }
  };
  const until = (what, test) => untilOn(page, what, test);
  const inSceneOn = (tab, name) => untilOn(tab, `the scene ${name} comes up`,
    new Function(`const d = window.hundredMissions.dump(); return d && d.scene === ${JSON.stringify(name)};`));
  const inScene = (name) => inSceneOn(page, name);
  const shown = (d, name) => (d.objects ?? []).some((o) => (o.path === name || o.path.endsWith(`/${name}`)) && o.shown);
  const shot = (name, tab = page) => tab.screenshot({ path: path.join(shots, `${name}.png`) });
  const run = (line) => page.evaluate((l) => window.hundredMissions.run(l), line);
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // Canvas points (the game's canvas, scaled by the page's shorter side as the window does) to CSS pixels, and
  // fingers sent through the DevTools protocol: `points` is every finger down after the event.
  const toPage = ([x, y]) => {
    const scale = Math.min(kViewport.width / 1280, kViewport.height / 720);
    return { x: x * scale, y: y * scale };
  };
  const fingers = (type, points) => touch.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map(([id, p]) => ({ id, ...toPage(p), radiusX: 4, radiusY: 4, force: 1 })),
  });
  const where = async (handler) => {
    const at = await page.evaluate((h) => Module.ccall("hm_web_where", "string", ["string"], [h]), handler);
    if (!at) throw new Error(`no widget bound to ${handler} on screen`);
    return at.split(" ").map(Number);
  };
  // The button is waited for: what the last tap opened may take some frames to show it (software WebGL
  // draws the page slowly).
  const tap = async (handler) => {
    await until(`a button bound to ${handler} comes up`,
      new Function(`return Module.ccall("hm_web_where", "string", ["string"], [${JSON.stringify(handler)}]) !== "";`));
    const p = await where(handler);
    await fingers("touchStart", [[1, p]]);
    await pause(50);
    await fingers("touchEnd", []);
    await pause(100);
  };

  // ---- from the splash to Mission 1, by taps ----
  const started = Date.now();
  await page.goto(url);
  await inScene("MainMenu");
  const toMenuMs = Date.now() - started;
  console.log(`time to the main menu: ${toMenuMs} ms (the splash takes its seconds)`);
  let d = await dump();
  await shot("main-menu");
  check("the first start is a first run", logged("First Time Opening"), recentLogs());
  await tap("PanelSwitch.Hide");  // "OK" on the first-run notice
  await tap("MainMenuManager.PlayButtonPressed");
  await tap("MainMenuManager.LevelMenu");
  await inScene("LevelMenu");
  await tap("HouseInterstitial.Close");  // the level map's ad comes up a second in
  await shot("level-map");
  await tap("LevelMenu.World1buttonPressed");
  await tap("LevelGrid.LoadLevel(Mission 1)");
  await inScene("Mission 1");
  check("taps went from the splash to Mission 1", true);
  await pause(3500);  // the opening fade takes the taps for its first seconds

  // ---- the stick, the look area and the FIRE button at once ----
  d = await dump();
  const start = d.player.position;
  const stick = [300, 420], look = [900, 300], fire = await where("MissionFireButton.Fire");
  seenSounds = [];
  await fingers("touchStart", [[1, stick]]);
  await fingers("touchMove", [[1, [stick[0], stick[1] - 110]]]);
  await fingers("touchStart", [[1, [stick[0], stick[1] - 110]], [2, look]]);
  await fingers("touchStart", [[1, [stick[0], stick[1] - 110]], [2, look], [3, fire]]);
  for (let i = 1; i <= 20; ++i) {
    await fingers("touchMove", [[1, [stick[0], stick[1] - 110]], [2, [look[0] + 5 * i, look[1]]], [3, fire]]);
    await pause(50);
    if (i % 5 === 0) await dump();
  }
  await shot("mission-stick-look-fire");
  d = await dump();
  await fingers("touchEnd", []);
  const walked = Math.hypot(d.player.position[0] - start[0], d.player.position[2] - start[2]);
  check("the stick walks the player", walked > 1, `walked ${walked.toFixed(2)} m`);
  check("the FIRE button held fires the gun", seenSounds.filter((s) => s.startsWith("shot_")).length >= 3,
    seenSounds.join(" "));
  check("an enemy is killed", (await run("kill 1")) && (await dump()).enemies.dead === 1);

  // ---- the back gesture pauses ----
  await page.goBack();
  await until("the back gesture pauses the mission", () => window.hundredMissions.dump().timeScale === 0);
  d = await dump();
  check("the pause menu is up after the back gesture", shown(d, "PauseMenu"));
  check("the back gesture keeps the page", page.url().startsWith(url));
  await shot("pause-after-back");
  await tap("LevelManager.ResumeButtonPressed");
  check("a tap on resume goes on", (await dump()).timeScale === 1);

  // ---- the tab hidden and shown: the app's pause notice and its resume ----
  const visibility = (state) => page.evaluate((s) => {
    Object.defineProperty(document, "visibilityState", { value: s, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, state);
  await visibility("hidden");
  await visibility("visible");
  d = await dump();
  check("hiding the tab pauses the app and showing it resumes", logged("web: the page is hidden: app paused") &&
    logged("web: the page is shown again: app resumed"), recentLogs());
  check("back from the background the mission waits paused", d.timeScale === 0 && shown(d, "PauseMenu"));
  await tap("LevelManager.ResumeButtonPressed");

  // ---- held upright, the phone is asked to turn ----
  await page.setViewport({ ...kViewport, width: kViewport.height, height: kViewport.width, isLandscape: false });
  const turn = await page.evaluate(() => [getComputedStyle(document.getElementById("turn")).display,
    document.getElementById("turn").textContent]);
  check("portrait shows the turn-your-phone notice", turn[0] === "flex" && turn[1].length > 0, turn.join(" "));
  await page.setViewport(kViewport);

  // ---- the mission won, and the money and stars kept across a reload ----
  check("the other enemies are killed", await run("kill 4 head"));
  await until("the won menu comes up", () => window.hundredMissions.dump().objects.some((o) => o.path.endsWith("WonMenu") && o.shown));
  await pause(500);
  await shot("won");
  d = await dump();
  const money = d.variables.playerMoney, stars = JSON.stringify(d.levels["Mission 1"]);
  check("the mission is won with money and stars", money > 0 && d.levels["Mission 1"].star_1, `${money} ${stars}`);
  await page.evaluate(() => window.hundredMissions.saved());
  await page.evaluate(() => navigator.serviceWorker.ready);

  const reloadedAt = consoleLines.length;
  await page.reload();
  await inScene("MainMenu");
  d = await dump();
  check("after a reload the store is found", logged("NOT First Time Opening", reloadedAt), recentLogs());
  check("after a reload the money is kept", d.variables.playerMoney === money, `${d.variables.playerMoney} != ${money}`);
  check("after a reload the stars are kept", JSON.stringify(d.levels["Mission 1"]) === stars,
    `${JSON.stringify(d.levels["Mission 1"])} != ${stars}`);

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
  await pause(500);
  check("a change is saved to IndexedDB within 0.5 s", (await storedFiles()).includes("/data/probe-1"));
  // Hiding the page saves at once.
  await page.evaluate(() => {
    Module.FS.writeFile("/data/probe-2", "x");
    window.dispatchEvent(new PageTransitionEvent("pagehide"));
  });
  await pause(300);  // well before the half-second save would come; the page's frames are slow here
  check("leaving the page saves at once", (await storedFiles()).includes("/data/probe-2"));
  check("the browser was asked to keep the storage", consoleLines.some((l) => l.startsWith("Storage ")),
    consoleLines.slice(0, 5).join(" | "));

  // ---- a text field brings up the phone's keyboard, and what is typed there reaches it ----
  check("a scene opens through the page's console", await run("scene Level1"));
  await until("a text field on screen focuses the keyboard's input", () => document.activeElement?.id === "keyboard");
  await page.keyboard.type("Ana");
  await pause(300);
  d = await dump();
  check("typing on the phone's keyboard reaches the text field", JSON.stringify(d.gui).includes("Ana"),
    JSON.stringify(d.gui).slice(0, 300));

  // ---- the immediate-mode screen: drawn in its window as on the desktop, and its buttons tapped ----
  const sheet = (g) => g.filter((i) => /^Player (Level|Experience):/.test(i.label ?? "")).map((i) => i.label).join(", ");
  const before = sheet(d.gui);
  await tap("Kill Monster");
  await until("the tap on the screen's button reaches the game", new Function(
    `return window.hundredMissions.dump().gui.filter((i) => /^Player (Level|Experience):/.test(i.label ?? ""))
       .map((i) => i.label).join(", ") !== ${JSON.stringify(before)};`));
  d = await dump();
  check("a tap on the screen's Kill Monster button gains experience", sheet(d.gui) !== before && before !== "",
    `${before} -> ${sheet(d.gui)}`);
  await shot("save-test-screen");
  // A finger off the window is the page's as before: the canvas's Back button leaves the screen.
  await tap("LevelService.LoadLevel(MainMenu)");
  await inScene("MainMenu");
  await until("without a text field the keyboard goes away", () => document.activeElement?.id !== "keyboard");

  // ---- the frame time of a mission with twenty enemies (the browser's frames, software WebGL here) ----
  check("the twenty-enemy mission opens", await run('scene "Bench Mission 20"'));
  await until("twenty enemies are alive", () => window.hundredMissions.dump().enemies.alive >= 20);
  await shot("twenty-enemies");
  const frameMs = await frameGaps(page, 180);
  d = await dump();
  console.log(`frame time in a mission with ${d.enemies.alive} enemies alive: median ${percentile(frameMs, 50).toFixed(1)} ms, ` +
    `90th percentile ${percentile(frameMs, 90).toFixed(1)} ms`);
  await run("scene MainMenu");

  await page.setOfflineMode(true);
  await page.reload();
  await inScene("MainMenu");
  await shot("offline");
  check("with no network the page opens from its offline copy", true);

  // ---- a second tab waits for the store and says so, and takes it over once the first is closed ----
  // Its opening of IndexedDB is counted; the Web Locks the page holds the store with are hidden where the
  // case says so (a plain http:// address has none), leaving it the tabs' BroadcastChannel handshake.
  const openTab = async (context, withoutLocks) => {
    const tab = await context.newPage();
    tab.setDefaultTimeout(kStepMs);
    await tab.setViewport(kViewport);
    const lines = [];
    tab.on("console", (m) => lines.push(m.text()));
    await tab.evaluateOnNewDocument((hide) => {
      if (hide) Object.defineProperty(navigator, "locks", { value: undefined });
      const open = indexedDB.open.bind(indexedDB);
      window.storeOpens = 0;
      indexedDB.open = (...args) => {
        ++window.storeOpens;
        return open(...args);
      };
    }, withoutLocks);
    await tab.goto(url);
    return { tab, lines };
  };
  const waitsForStore = async ({ tab }, how) => {
    await untilOn(tab, `a second tab says the game is open in another one (${how})`,
      () => !document.getElementById("busy").hidden);
    await pause(1500);  // time enough for a game to start and read its store, if it wrongly did
    const [notice, opens, game] = await tab.evaluate(() =>
      [document.getElementById("busy").textContent, window.storeOpens, window.hundredMissions.dump()]);
    check(`the second tab's notice: already open in another tab (${how})`,
      notice.includes("already open in another tab"), notice);
    check(`the second tab neither runs nor opens the store (${how})`, opens === 0 && game === null,
      `${opens} openings of IndexedDB, game ${game ? "running" : "not running"}`);
  };
  const storeOf = async (tab) => {
    const g = await tab.evaluate(() => window.hundredMissions.dump());
    return `${g.variables.playerMoney} ${JSON.stringify(g.levels["Mission 1"])}`;
  };
  const kept = `${money} ${stars}`;

  const second = await openTab(browser.defaultBrowserContext(), false);
  await waitsForStore(second, "Web Locks");
  await shot("second-tab", second.tab);
  check("the first tab keeps its money and stars", (await storeOf(page)) === kept, await storeOf(page));
  await page.close();
  await inSceneOn(second.tab, "MainMenu");
  check("once the first tab is closed the second one plays on its store", (await storeOf(second.tab)) === kept,
    `${await storeOf(second.tab)} != ${kept}`);
  await second.tab.reload();
  await inSceneOn(second.tab, "MainMenu");
  check("after a reload of the second tab the money and stars are kept", (await storeOf(second.tab)) === kept,
    `${await storeOf(second.tab)} != ${kept}`);

  // The same without Web Locks, in a browser profile of its own (a fresh store).
  const profile = await browser.createBrowserContext();
  const first = await openTab(profile, true);
  await inSceneOn(first.tab, "MainMenu");
  await first.tab.evaluate(() => window.hundredMissions.saved());
  const other = await openTab(profile, true);
  await waitsForStore(other, "BroadcastChannel");
  await first.tab.close();
  await inSceneOn(other.tab, "MainMenu");
  // The console's lines come to the test a little after the page printed them.
  const opening = () => other.lines.find((l) => l.endsWith("First Time Opening"));
  for (let waited = 0; !opening() && waited < 5000; waited += 100) await pause(100);
  check("without Web Locks the second tab takes over the first one's store once it is closed",
    opening()?.endsWith("NOT First Time Opening"), other.lines.slice(-6).join(" | "));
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
