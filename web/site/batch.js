// 一括シミュレーション: many stays in the worker, with their figures and
// distributions against the exact ones.
import { $, fillSelect, fixed } from './dom.js';
import { estimateFields } from './wasm.js';
import { listen, postToWorker } from './worker.js';

function randomSeed() {
  const words = crypto.getRandomValues(new Uint32Array(2));
  return ((BigInt(words[0]) << 32n) | BigInt(words[1])).toString();
}

function drawHistogram(el, bins) {
  const max = Math.max(...bins.map((b) => Math.max(b.share, b.exact ?? 0)), 1e-12);
  el.replaceChildren(...bins.flatMap((b) => {
    const label = Object.assign(document.createElement('span'), { textContent: b.label });
    const bar = document.createElement('div');
    bar.className = 'bar';
    const fill = document.createElement('span');
    fill.style.width = `${(b.share / max) * 100}%`;
    const mark = document.createElement('i');
    mark.style.left = `${((b.exact ?? 0) / max) * 100}%`;
    mark.title = '理論値';
    bar.replaceChildren(fill, mark);
    const count = Object.assign(document.createElement('span'), { textContent: String(b.count) });
    return [label, bar, count];
  }));
}

function drawBatchReport(r) {
  const body = $('batch-figures').tBodies[0];
  body.replaceChildren(...r.figures.map((f) => {
    const tr = document.createElement('tr');
    const d = f.decimals;
    const cells = [f.label, fixed(f.simulated, d),
      f.low !== undefined ? `${fixed(f.low, d)} – ${fixed(f.high, d)}` : '',
      f.exact !== undefined ? fixed(f.exact, d) : ''];
    tr.replaceChildren(...cells.map((c) => Object.assign(document.createElement('td'), { textContent: c })));
    tr.dataset.key = f.key;
    tr.firstChild.className = 'label';
    if (f.outside) tr.classList.add('outside');
    return tr;
  }));
  drawHistogram($('batch-spins-hist'), r.spins_histogram);
  drawHistogram($('batch-units-hist'), r.units_histogram);
  const link = $('batch-json');
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([r.json], { type: 'application/json' }));
  $('batch-result').hidden = false;
}

let startedAt = 0;

const grouping = new Intl.NumberFormat('en-US');

// "4,440,064 / 100,000,000 滞在（残り 約 2 分）": the time left from the pace
// so far, once there is a pace to go by.
function progressText(done, stays, elapsedMs) {
  const grouped = `${grouping.format(done)} / ${grouping.format(stays)} 滞在`;
  if (done <= 0 || done >= stays || elapsedMs < 500) return grouped;
  return `${grouped}（残り ${durationText((elapsedMs / done) * (stays - done))}）`;
}

function durationText(ms) {
  const seconds = Math.ceil(ms / 1000);
  if (seconds < 60) return `約 ${seconds} 秒`;
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `約 ${minutes} 分`;
  return `約 ${Math.floor(minutes / 60)} 時間 ${minutes % 60} 分`;
}

function batchRunning(running) {
  $('batch-start').disabled = running;
  $('batch-cancel').disabled = !running;
}

export function wire() {
  const { settings } = estimateFields();
  for (const id of ['batch-main', 'batch-sub']) fillSelect($(id), settings);
  listen('progress', (data) => {
    $('batch-progress').value = data.done / data.stays;
    $('batch-progress-text').textContent = progressText(data.done, data.stays, performance.now() - startedAt);
  });
  listen('error', (data) => {
    batchRunning(false);
    $('batch-status').textContent = data.message;
  });
  listen('failed', (data) => {
    batchRunning(false);
    $('batch-status').textContent = `一括シミュレーションを実行できません: ${data.message}`;
  });
  listen('report', ({ report }) => {
    batchRunning(false);
    const stays = grouping.format(report.stays);
    $('batch-progress-text').textContent = '';
    const mean = report.figures.find((f) => f.key === 'spins_mean');
    const summary = mean ? `、${mean.label} ${fixed(mean.simulated, mean.decimals)}` : '';
    $('batch-status').textContent = report.cancelled
      ? `中止しました（${stays} 滞在まで${summary}）` : `完了: ${stays} 滞在${summary}`;
    drawBatchReport(report);
  });
  $('batch-form').addEventListener('submit', (e) => {
    e.preventDefault();
    if ($('batch-seed').value.trim() === '') $('batch-seed').value = randomSeed();
    batchRunning(true);
    startedAt = performance.now();
    $('batch-progress').value = 0;
    $('batch-progress-text').textContent = '';
    $('batch-status').textContent = '実行中…';
    postToWorker({
      type: 'start',
      main: $('batch-main').selectedIndex + 1,
      sub: $('batch-sub').selectedIndex + 1,
      rule: Number($('batch-rule').value),
      stays: $('batch-stays').value.trim(),
      seed: $('batch-seed').value.trim(),
    });
  });
  $('batch-cancel').addEventListener('click', () => postToWorker({ type: 'cancel' }));
}
