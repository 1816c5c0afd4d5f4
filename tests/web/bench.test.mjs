// make web-bench on a short setting: every figure it prints is read right,
// the native batch figures agreeing with what batch_bench itself prints on
// its console for the same benchmarks. Needs the release tree's benchmarks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { ROOT } from './harness.mjs';

const BENCH = process.env.ZQ_BENCH_DIR ?? join(ROOT, 'build/release/bench');
const SECONDS = '0.3';

// Spins per second from a figure such as "  41.5 M spins/s".
const spinsPerSecond = (m) => Number(m) * 1e6;

// batch_bench's own console figure of one benchmark: items_per_second.
function consoleFigure(name) {
  const out = execFileSync(join(BENCH, 'batch_bench'),
    [`--benchmark_filter=^${name}(/|$)`, `--benchmark_min_time=${SECONDS}`], { encoding: 'utf8' });
  const m = out.match(/items_per_second=([\d.]+)([kMG]?)\/s/);
  assert.ok(m, `no figure for ${name} in:\n${out}`);
  return Number(m[1]) * { '': 1, k: 1e3, M: 1e6, G: 1e9 }[m[2]];
}

test('web-bench prints sound figures, the native batch as batch_bench counts it', { timeout: 300_000 }, () => {
  const out = execFileSync('node', [join(ROOT, 'bench/web_bench.mjs')],
    { encoding: 'utf8', env: { ...process.env, ZQ_BENCH_SECONDS: SECONDS, ZQ_BENCH_DIR: BENCH } });
  const rows = new Map();
  for (const line of out.trim().split('\n')) {
    const m = line.match(/^(.+?)\s+web\s+([\d.]+) M spins\/s\s+native\s+([\d.]+) M spins\/s\s+web\/native ([\d.]+)$/);
    assert.ok(m, `a line web-bench should not print: ${line}`);
    rows.set(m[1], { web: spinsPerSecond(m[2]), native: spinsPerSecond(m[3]), ratio: Number(m[4]) });
  }
  assert.ok(rows.has('simulator, wall clock'), out);
  const batch = [...rows].filter(([name]) => name.startsWith('batch, wall clock'));
  assert.deepEqual(batch.map(([name]) => name), ['batch, wall clock (scalar)',
    `batch, wall clock (${batch[1]?.[0].match(/\((.*)\)/)[1]})`]);
  for (const [name, r] of rows) {
    assert.ok(r.web > 0 && r.native > 0, `${name}: ${JSON.stringify(r)}`);
    assert.ok(Math.abs(r.ratio - r.web / r.native) <= 0.01 + 0.01 * r.ratio, `${name}: the ratio`);
  }
  // The same benchmarks on batch_bench's console: the same order of
  // magnitude (the machine may be busy, so within a factor of four).
  const [, scalar] = batch[0];
  const [, best] = batch[1];
  for (const [figure, name] of [[scalar.native, 'BatchScalar/OneThread'], [best.native, 'Batch/OneThread']]) {
    const own = consoleFigure(name);
    assert.ok(figure > own / 4 && figure < own * 4, `${name}: web-bench says ${figure}, batch_bench ${own}`);
  }
});
