// Spins per second of the web edition in the system's Chromium beside the
// native programs, measured in one run on the same machine:
//   simulator: the window's run loop through Start, settings 1/1,
//              "転落するまで続行" checked, no history, no sound (engine_bench
//              RunLoop/HistoryOff natively; in the page stepped in slices
//              with the browser's turns between them);
//   batch:     stays of settings 1/1 until the fall on one thread, in the
//              page the worker's functions, one stay at a time; natively the
//              same (batch_bench BatchScalar/OneThread) and the command's
//              kernel, several blocks at once (batch_bench Batch/OneThread).
// Usage: node bench/web_bench.mjs   (after make web and the release build)
// ZQ_BENCH_SECONDS sets how long each figure is measured (3 s by default).
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launch } from '../tests/web/browser.mjs';
import { serve } from '../tests/web/server.mjs';

const ROOT = resolve(import.meta.dirname, '..');
const WEB = process.env.ZQ_WEB_BUILD ?? join(ROOT, 'build/web');
const BENCH = process.env.ZQ_BENCH_DIR ?? join(ROOT, 'build/release/bench');
const SECONDS = Number(process.env.ZQ_BENCH_SECONDS ?? 3);

// Spins per second of one Google Benchmark: {wall} per second of the clock on
// the wall, as the page is timed, so both sides pay alike for whatever else
// the machine is doing, and {cpu} per second of processor time where the
// benchmark counts that. A benchmark timed on the wall clock (the batch's,
// whose work runs on threads of their own) has "/real_time" at the end of its
// name in JSON, and its items_per_second is per second of wall clock already.
// {label} is what the benchmark says of itself (the batch: its kernel).
function native(program, filter) {
  const out = execFileSync(join(BENCH, program),
    [`--benchmark_filter=^${filter}(/|$)`, `--benchmark_min_time=${SECONDS}`, '--benchmark_format=json'],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const runs = JSON.parse(out.slice(out.indexOf('{'))).benchmarks ?? [];
  const run = runs.find((r) => r.run_type !== 'aggregate');
  if (!run) throw new Error(`${program}: no ${filter} in its output:\n${out}`);
  const label = run.label ?? '';
  if (run.name.endsWith('/real_time')) return { wall: run.items_per_second, label };
  return { wall: run.items_per_second * run.cpu_time / run.real_time, cpu: run.items_per_second, label };
}

// Processor seconds used so far by the processes this one started (the
// browser and its renderers), from /proc; undefined where there is none.
function childrenCpuSeconds() {
  if (!existsSync('/proc/self/stat')) return undefined;
  const parent = new Map();
  const ticks = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(f[1]));
      ticks.set(Number(pid), Number(f[11]) + Number(f[12]));  // utime + stime
    } catch {
      // the process has ended
    }
  }
  const mine = (pid) => {
    for (let p = parent.get(pid); p !== undefined && p > 1; p = parent.get(p)) if (p === process.pid) return true;
    return false;
  };
  let total = 0;
  for (const [pid, t] of ticks) if (mine(pid)) total += t;
  return total / 100;  // USER_HZ
}

async function web() {
  const browser = await launch();
  const site = await serve([join(WEB, 'test'), join(WEB, 'site')]);
  try {
    const page = await browser.newPage();
    await page.goto(site.url);
    await page.waitForSelector('body[data-ready="yes"]');
    await page.selectOption('#Combo3', { index: 0 });  // 表示なし
    await page.uncheck('#sound');  // a winning run would otherwise wait for the cue
    const cpuBefore = childrenCpuSeconds();
    // Runs back to back in slices of 12 ms, as the page drives a run, with
    // the browser's turn (a message to the page itself) between them.
    const sim = await page.evaluate((ms) => new Promise((done) => {
      const turns = new MessageChannel();
      const start = performance.now();
      let spins = 0;
      turns.port1.onmessage = () => {
        spins += zq._zq_bench_simulator_slice(12);
        const took = performance.now() - start;
        if (took < ms) turns.port2.postMessage(0);
        else done({ spins, took });
      };
      turns.port2.postMessage(0);
    }), SECONDS * 1000);
    const cpu = childrenCpuSeconds() - cpuBefore;
    const simulator = { wall: sim.spins / (sim.took / 1000), cpu: sim.spins / cpu };
    const batch = await page.evaluate((ms) => {
      let spins = 0;
      const start = performance.now();
      for (let seed = 1; performance.now() - start < ms; ++seed) {
        const error = zq.ccall('zq_batch_begin', 'string', ['number', 'number', 'number', 'string', 'string'],
          [1, 1, 0, String(1 << 18), String(seed)]);
        if (error) throw new Error(error);
        while (zq._zq_batch_step(1000) < (1 << 18));
        spins += JSON.parse(zq.UTF8ToString(zq._zq_batch_report())).spins;
      }
      return { wall: spins / ((performance.now() - start) / 1000) };
    }, SECONDS * 1000);
    return { simulator, batch };
  } finally {
    await browser.close();
    await site.close();
  }
}

const M = (x) => `${(x / 1e6).toFixed(1).padStart(6)} M spins/s`;
function line(name, web, native) {
  console.log(`${name.padEnd(32)} web ${M(web)}   native ${M(native)}   web/native ${(web / native).toFixed(2)}`);
}
const w = await web();
const simNative = native('engine_bench', 'RunLoop/HistoryOff');
const batchScalarNative = native('batch_bench', 'BatchScalar/OneThread');
const batchNative = native('batch_bench', 'Batch/OneThread');
line('simulator, wall clock', w.simulator.wall, simNative.wall);
if (w.simulator.cpu && simNative.cpu) line('simulator, CPU time', w.simulator.cpu, simNative.cpu);
line(`batch, wall clock (${batchScalarNative.label})`, w.batch.wall, batchScalarNative.wall);
line(`batch, wall clock (${batchNative.label})`, w.batch.wall, batchNative.wall);
