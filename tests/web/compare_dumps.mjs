// Runs every script of a folder through the native runner and the WebAssembly runner under Node with
// the same options, twice each (on a fresh store, then on the store the first run left), and checks that
// both print the same bytes and exit alike.
//
//   HM_NATIVE=build/hundred-missions HM_WASM=build-web-node/hundred-missions.js \
//     node --no-experimental-fetch tests/web/compare_dumps.mjs tests/scripts [KEEP_DIR]
//
// Both outputs of a script that differs are kept in KEEP_DIR (default: a folder under the system's
// temporary folder), and the first difference is printed.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const native = process.env.HM_NATIVE;
const wasm = process.env.HM_WASM;
const scriptsDir = process.argv[2];
if (!native || !wasm || !scriptsDir) {
  console.error("usage: HM_NATIVE=BINARY HM_WASM=RUNNER.js node compare_dumps.mjs SCRIPTS_DIR [KEEP_DIR]");
  process.exit(2);
}
const keepDir = process.argv[3] ?? fs.mkdtempSync(path.join(os.tmpdir(), "hm-web-compare-"));
const madeKeepDir = process.argv[3] === undefined;
fs.mkdirSync(keepDir, { recursive: true });

// Each script runs with each of these option sets (the data folder is added per run).
const variants = [
  { name: "seed 1", args: ["--seed", "1", "--language", "English"] },
  { name: "seed 7, step 1/30, Russian", args: ["--seed", "7", "--step", "0.0333333333", "--language", "Russian"] },
];

function run(command, args) {
  return new Promise((resolve) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"] });
    const out = [];
    const err = [];
    child.stdout.on("data", (d) => out.push(d));
    child.stderr.on("data", (d) => err.push(d));
    child.on("error", (e) => resolve({ code: -1, stdout: Buffer.alloc(0), stderr: Buffer.from(String(e)) }));
    child.on("close", (code) => resolve({ code, stdout: Buffer.concat(out), stderr: Buffer.concat(err) }));
  });
}

// The first line where a and b differ, with both versions of it (cut around the first differing byte).
function firstDifference(a, b) {
  const la = a.toString("utf8").split("\n");
  const lb = b.toString("utf8").split("\n");
  for (let i = 0; i < Math.max(la.length, lb.length); ++i) {
    const x = la[i] ?? "<no line>";
    const y = lb[i] ?? "<no line>";
    if (x === y) continue;
    let at = 0;
    while (at < x.length && at < y.length && x[at] === y[at]) ++at;
    const cut = (s) => s.slice(Math.max(0, at - 60), at + 100);
    return `line ${i + 1}, column ${at + 1}:\n    native: ${cut(x)}\n    wasm:   ${cut(y)}`;
  }
  return "no difference in the text";
}

// Runs one program on a script twice, the second time on the store the first left, in a fresh data folder
// of the same name for both programs (so that a path in a log line reads the same).
async function runTwice(command, prefixArgs, script, variant, dataDir) {
  fs.rmSync(dataDir, { recursive: true, force: true });
  const args = [...prefixArgs, "--headless", "--script", script, "--data-dir", dataDir, ...variant.args];
  const runs = [await run(command, args), await run(command, args)];
  fs.rmSync(dataDir, { recursive: true, force: true });
  return runs;
}

async function compare(script, variant, index) {
  const dataDir = path.join(keepDir, `data-${index}`);
  const native_ = await runTwice(native, [], script, variant, dataDir);
  const wasm_ = await runTwice(process.execPath, ["--no-experimental-fetch", wasm], script, variant, dataDir);
  const label = `${path.basename(script)} (${variant.name})`;
  const problems = [];
  let bytes = 0;
  for (const [i, when] of ["fresh store", "store of the first run"].entries()) {
    const a = native_[i];
    const b = wasm_[i];
    bytes += a.stdout.length;
    if (i === 0 && a.code !== 0) problems.push(`${when}: the native runner exited with ${a.code}: ${a.stderr.toString().trim()}`);
    if (a.code !== b.code) problems.push(`${when}: exit codes differ: native ${a.code}, wasm ${b.code}: ${b.stderr.toString().trim()}`);
    if (!a.stdout.equals(b.stdout)) problems.push(`${when}: dumps differ at ${firstDifference(a.stdout, b.stdout)}`);
    if (!a.stderr.equals(b.stderr)) problems.push(`${when}: logs differ at ${firstDifference(a.stderr, b.stderr)}`);
    if (a.stdout.length === 0) problems.push(`${when}: no dump printed`);
    if (problems.length) {
      const base = path.join(keepDir, `${index}-${i + 1}-${path.basename(script, ".txt")}`);
      fs.writeFileSync(`${base}.native.out`, a.stdout);
      fs.writeFileSync(`${base}.wasm.out`, b.stdout);
      fs.writeFileSync(`${base}.native.err`, a.stderr);
      fs.writeFileSync(`${base}.wasm.err`, b.stderr);
    }
  }
  return { label, problems, bytes };
}

const scripts = fs.readdirSync(scriptsDir).filter((f) => f.endsWith(".txt")).sort().map((f) => path.join(scriptsDir, f));
if (scripts.length === 0) {
  console.error(`compare_dumps: no scripts in ${scriptsDir}`);
  process.exit(2);
}
const cases = scripts.flatMap((s) => variants.map((v) => [s, v]));
const jobs = Math.max(1, Math.min(os.availableParallelism?.() ?? os.cpus().length, 4));
const results = new Array(cases.length);
let next = 0;
await Promise.all(
  Array.from({ length: jobs }, async () => {
    while (next < cases.length) {
      const i = next++;
      results[i] = await compare(cases[i][0], cases[i][1], i);
    }
  }),
);

let failed = 0;
for (const r of results) {
  if (r.problems.length === 0) {
    console.log(`ok    ${r.label}: ${r.bytes} bytes of dumps alike`);
  } else {
    ++failed;
    console.log(`FAIL  ${r.label}`);
    for (const p of r.problems) console.log(`      ${p}`);
  }
}
if (failed) console.log(`the outputs of the failed runs are in ${keepDir}`);
else if (madeKeepDir) fs.rmSync(keepDir, { recursive: true, force: true });
console.log(`web: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
