// Spins per second of the web edition in the system's Chromium beside the
// native programs, measured in one run on the same machine:
//   simulator: the window's run loop through Start, settings 1/1,
//              "転落するまで続行" checked, no history, no sound (engine_bench
//              RunLoop/HistoryOff natively; in the page with its turns);
//   batch:     stays of settings 1/1 until the fall on one thread
//              (batch_bench Batch/OneThread natively; in the page the
//              worker's functions).
// Usage: node bench/web_bench.mjs   (after make web and the release build)
import { execFileSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { launch } from '../tests/web/browser.mjs';
import { serve } from '../tests/web/server.mjs';

const ROOT = resolve(import.meta.dirname, '..');
const WEB = process.env.ZQ_WEB_BUILD ?? join(ROOT, 'build/web');
const BENCH = process.env.ZQ_BENCH_DIR ?? join(ROOT, 'build/release/bench');
const SECONDS = 3;

// Spins per second of wall-clock time of one Google Benchmark: the page is
// timed by the clock on the wall too, so both sides pay alike for whatever
// else the machine is doing. (items_per_second counts CPU time unless the
// benchmark runs on real time, as the batch's do.)
function native(program, filter) {
  const out = execFileSync(join(BENCH, program),
    [`--benchmark_filter=^${filter}(/|$)`, `--benchmark_min_time=${SECONDS}`, '--benchmark_format=json'],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  if (out.includes('"benchmarks"')) {
    const run = JSON.parse(out.slice(out.indexOf('{'))).benchmarks[0];
    const realTime = run.run_name?.includes('real_time') || run.name.includes('real_time');
    return run.items_per_second * (realTime ? 1 : run.cpu_time / run.real_time);
  }
  // A reporter that prints only its console table (the batch's, on real time).
  const m = out.match(/items_per_second=([\d.]+)([kMG]?)\/s/);
  if (!m) throw new Error(`${program}: no ${filter} in its output:\n${out}`);
  return Number(m[1]) * { '': 1, k: 1e3, M: 1e6, G: 1e9 }[m[2]];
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
    const simulator = await page.evaluate((ms) => new Promise((done) => {
      zq.zqBenchDone = (spins, took) => done(spins / (took / 1000));
      zq._zq_bench_simulator(ms);
    }), SECONDS * 1000);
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
      return spins / ((performance.now() - start) / 1000);
    }, SECONDS * 1000);
    return { simulator, batch };
  } finally {
    await browser.close();
    await site.close();
  }
}

const M = (x) => `${(x / 1e6).toFixed(1)} M spins/s`;
const w = await web();
const simNative = native('engine_bench', 'RunLoop/HistoryOff');
const batchNative = native('batch_bench', 'Batch/OneThread');
console.log(`simulator  web ${M(w.simulator)}   native ${M(simNative)}   web/native ${(w.simulator / simNative).toFixed(2)}`);
console.log(`batch      web ${M(w.batch)}   native ${M(batchNative)}   web/native ${(w.batch / batchNative).toFixed(2)}`);
