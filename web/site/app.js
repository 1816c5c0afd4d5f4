// The page: draws the state the module hands over and forwards the user's
// clicks. Every rule of the machine lives in the C++ module.
'use strict';

const $ = (id) => document.getElementById(id);
let zq = null;  // the module, once loaded

// ---- Simulator --------------------------------------------------------

function simState() {
  return JSON.parse(zq.UTF8ToString(zq._zq_sim_state()));
}

function fillSelect(select, items) {
  if (select.options.length === items.length) return;
  select.replaceChildren(...items.map((text, i) => new Option(text, String(i))));
}

function draw() {
  const s = simState();
  document.title = s.title;
  $('title').textContent = s.title;
  for (const el of document.querySelectorAll('#sim [data-ctl]')) {
    const text = s.text[el.dataset.ctl];
    if (text !== undefined && el.textContent !== text) el.textContent = text;
  }
  const history = s.text.Text14.replace(/\r\n/g, '\n');
  if ($('Text14').value !== history) $('Text14').value = history;
  $('Shape1').style.background = s.lamp;
  for (const [name, shown] of Object.entries(s.shown)) $(name).style.visibility = shown ? 'visible' : 'hidden';
  for (const [name, enabled] of Object.entries(s.enabled)) $(name).disabled = !enabled;
  for (const [name, value] of Object.entries(s.value)) $(name).checked = value === 1;
  for (const [name, items] of Object.entries(s.items)) {
    fillSelect($(name), items);
    $(name).selectedIndex = s.index[name];
  }
  $('sound').checked = s.sound;
  document.body.dataset.running = s.running ? 'yes' : 'no';
  return s;
}

function runEnded() {
  const s = draw();
  if (s.focus === 'Command1' && !$('sim').hidden) $('Command1').focus();
}

// The pre-lottery pause: an in-page modal dialog; the run waits until OK.
function showMessage(text, title) {
  return new Promise((resolve) => {
    const dialog = $('pause');
    $('pause-title').textContent = title;
    $('pause-text').textContent = text;
    dialog.addEventListener('close', () => resolve(), { once: true });
    dialog.showModal();
    $('pause-ok').focus();
  });
}

function showError(message) {
  $('error-text').textContent = message;
  if (!$('error').open) $('error').showModal();
}

// ---- Sound cue: our cue.wav through Web Audio --------------------------

const cue = { context: null, buffer: null, loading: null };

// Browsers start audio only after a user's gesture: Start prepares it.
function prepareAudio() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  try {
    if (!cue.context) cue.context = new Context();
    if (cue.context.state === 'suspended') cue.context.resume().catch(() => {});
    // A page opened from a file may fetch nothing: no cue there.
    if (!cue.loading && location.protocol !== 'file:') {
      cue.loading = fetch('cue.wav')
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.statusText))))
        .then((bytes) => cue.context.decodeAudioData(bytes))
        .then((buffer) => { cue.buffer = buffer; })
        .catch(() => { cue.loading = null; });
    }
  } catch (e) {
    cue.context = null;
  }
}

// Plays the cue and resolves when it has finished; the wait is bounded by
// the sound's length plus a margin, so a silent or stuck output never holds
// the run. Any failure is silence.
async function playCue() {
  try {
    if (!cue.context) return;
    if (cue.loading) await cue.loading;
    if (!cue.buffer) return;
    const source = cue.context.createBufferSource();
    source.buffer = cue.buffer;
    source.connect(cue.context.destination);
    const ended = new Promise((resolve) => { source.onended = resolve; });
    const bound = new Promise((resolve) => setTimeout(resolve, (cue.buffer.duration + 1) * 1000));
    document.body.dataset.cue = 'playing';
    source.start();
    await Promise.race([ended, bound]);
  } catch (e) {
    // silence
  } finally {
    delete document.body.dataset.cue;
  }
}

function wireSimulator() {
  $('Command1').addEventListener('click', () => {
    prepareAudio();
    zq._zq_sim_start();
    draw();
  });
  $('Command2').addEventListener('click', () => {
    zq._zq_sim_stop();
    draw();
  });
  for (const [id, combo] of [['Combo1', 1], ['Combo2', 2], ['Combo3', 3]]) {
    $(id).addEventListener('change', (e) => {
      zq._zq_sim_choose(combo, e.target.selectedIndex);
      draw();
    });
  }
  for (const [id, box] of [['Check1', 1], ['Check2', 2], ['Check3', 3]]) {
    $(id).addEventListener('change', (e) => {
      zq._zq_sim_check(box, e.target.checked ? 1 : 0);
      draw();
    });
  }
  $('sound').addEventListener('change', () => {
    zq._zq_sim_sound_click();
    draw();
  });
}

// ---- Comparison of the 36 pairs ---------------------------------------

function fixed(x, digits) {
  return x === null ? '—' : x.toFixed(digits);
}

function cell(text, className) {
  return Object.assign(document.createElement('td'), { textContent: text, className: className ?? '' });
}

function drawComparison() {
  const table = JSON.parse(zq.UTF8ToString(zq._zq_exact_table(Number($('compare-rule').value))));
  const head = $('compare-table').tHead.rows[0];
  head.replaceChildren(...['メイン', 'サブ', ...table.columns.map((c) => c.label)]
    .map((t) => Object.assign(document.createElement('th'), { textContent: t })));
  $('compare-table').tBodies[0].replaceChildren(...table.rows.map((r) => {
    const tr = document.createElement('tr');
    tr.replaceChildren(cell(`設定${r.main}`), cell(`設定${r.sub}`),
      ...r.values.map((v, i) => cell(fixed(v, table.columns[i].decimals))));
    return tr;
  }));
}

// ---- Batch in a Web Worker --------------------------------------------

let worker = null;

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

function onBatchMessage(data) {
  if (data.type === 'progress') {
    $('batch-progress').value = data.done / data.stays;
    $('batch-status').textContent = `${data.done} / ${data.stays} 滞在`;
  } else if (data.type === 'error') {
    batchRunning(false);
    $('batch-status').textContent = data.message;
  } else if (data.type === 'report') {
    batchRunning(false);
    $('batch-status').textContent = data.report.cancelled
      ? `中止しました（${data.report.stays} 滞在まで）` : `完了: ${data.report.stays} 滞在`;
    drawBatchReport(data.report);
  } else if (data.type === 'needed' && data.id === neededAsked) {
    drawNeeded(data.result.error ? null : data.result.needed);
  }
}

// The worker of the batch and of the estimator's spins still needed. A page
// opened from a file may start no worker: the same work then runs on the
// page, a slice at a time.
function batchWorker() {
  if (worker) return worker;
  if (location.protocol === 'file:') {
    const handle = createBatchRunner(zq, onBatchMessage);
    worker = { postMessage: (data) => setTimeout(() => handle(data), 0) };
    return worker;
  }
  worker = new Worker('batch-worker.js');
  worker.onmessage = ({ data }) => onBatchMessage(data);
  worker.onerror = (e) => {
    batchRunning(false);
    $('batch-status').textContent = `一括シミュレーションを実行できません: ${e.message}`;
  };
  return worker;
}

function batchRunning(running) {
  $('batch-start').disabled = running;
  $('batch-cancel').disabled = !running;
}

function wireBatch() {
  for (const id of ['batch-main', 'batch-sub']) {
    fillSelect($(id), ['設定１', '設定２', '設定３', '設定４', '設定５', '設定６']);
  }
  $('batch-form').addEventListener('submit', (e) => {
    e.preventDefault();
    batchWorker();
    if ($('batch-seed').value.trim() === '') $('batch-seed').value = randomSeed();
    batchRunning(true);
    $('batch-progress').value = 0;
    $('batch-status').textContent = '実行中…';
    worker.postMessage({
      type: 'start',
      main: $('batch-main').selectedIndex + 1,
      sub: $('batch-sub').selectedIndex + 1,
      rule: Number($('batch-rule').value),
      stays: $('batch-stays').value.trim(),
      seed: $('batch-seed').value.trim(),
    });
  });
  $('batch-cancel').addEventListener('click', () => worker && worker.postMessage({ type: 'cancel' }));
}

// ---- Setting estimation ------------------------------------------------

// The estimator's fields in the module's numbering: counts, whether units
// were recorded, wins per add-on row, prior weights (main, then sub).
const COUNTS = [['spins', '回転数'], ['big', 'BIG'], ['reg', 'REG'], ['replay', 'リプ'],
  ['cherry', 'チェリー'], ['miss', 'ハズレ'], ['wins', 'ゼル当選']];
const UNITS = [1, 2, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25, 29];
const FIELD_UNITS_RECORDED = COUNTS.length;
const FIELD_UNITS = FIELD_UNITS_RECORDED + 1;
const FIELD_PRIOR_MAIN = FIELD_UNITS + UNITS.length;
const FIELD_PRIOR_SUB = FIELD_PRIOR_MAIN + 6;
const WIDE = ['１', '２', '３', '４', '５', '６'];
let neededAsked = 0;
let neededTimer = 0;

function numberField(container, field, caption, value, errorName) {
  const input = Object.assign(document.createElement('input'),
    { value, inputMode: 'decimal', id: `estimate-field-${field}` });
  input.dataset.field = String(field);
  input.dataset.name = errorName;
  const label = document.createElement('label');
  label.append(caption, input);
  container.append(label);
}

function estimateTexts() {
  const texts = [];
  for (const input of document.querySelectorAll('#estimate input[data-field]')) {
    texts[Number(input.dataset.field)] = input.value;
  }
  texts[FIELD_UNITS_RECORDED] = $('estimate-units-recorded').checked ? '1' : '0';
  return texts;
}

function setEstimateFields(module, texts) {
  texts.forEach((text, field) => module.ccall('zq_estimate_set', null, ['number', 'string'], [field, text]));
}

function drawPosterior(el, dist, top) {
  el.replaceChildren(...dist.flatMap((p, i) => {
    const label = Object.assign(document.createElement('span'), { textContent: `設定${WIDE[i]}` });
    const bar = document.createElement('div');
    bar.className = 'bar';
    const fill = document.createElement('span');
    fill.style.width = `${p * 100}%`;
    bar.append(fill);
    const value = Object.assign(document.createElement('span'), { textContent: `${(p * 100).toFixed(1)}%` });
    value.dataset.p = String(p);
    if (i === top) label.style.fontWeight = 'bold';
    return [label, bar, value];
  }));
}

function neededText(n) {
  if (n === undefined) return '…';
  if (n === 'beyond') return '1000万回転を超える';
  if (n === 0) return '到達済み';
  return `約 ${n.toLocaleString('en-US')} 回転`;
}

function drawNeeded(needed) {
  for (const key of ['main90', 'main95', 'sub90', 'sub95']) {
    $(`needed-${key}`).textContent = neededText(needed?.[key]);
  }
}

function updateEstimate() {
  const texts = estimateTexts();
  setEstimateFields(zq, texts);
  const r = JSON.parse(zq.UTF8ToString(zq._zq_estimate_compute(0)));
  for (const input of document.querySelectorAll('#estimate input[data-field]')) {
    input.classList.toggle('bad', Boolean(r.error) && input.dataset.name === r.error.field);
  }
  $('estimate-error').textContent = r.error ? r.error.message : '';
  if (r.error) {
    drawNeeded(null);
    return;
  }
  drawPosterior($('estimate-main'), r.main, r.top_main);
  drawPosterior($('estimate-sub'), r.sub, r.top_sub);
  $('estimate-top').textContent = `最有力: メイン設定${WIDE[r.top_main]} (${(r.main[r.top_main] * 100).toFixed(1)}%)、`
    + `サブ設定${WIDE[r.top_sub]} (${(r.sub[r.top_sub] * 100).toFixed(1)}%)`;
  // The spins still needed take a moment: the worker works them out once
  // typing pauses, and only the answer to the latest question is shown.
  drawNeeded({});
  clearTimeout(neededTimer);
  neededTimer = setTimeout(() => {
    neededAsked += 1;
    batchWorker().postMessage({ type: 'needed', id: neededAsked, texts });
  }, 250);
}

function wireEstimate() {
  COUNTS.forEach(([name, caption], i) => numberField($('estimate-counts'), i, caption, '0', name));
  UNITS.forEach((u, i) => numberField($('estimate-units'), FIELD_UNITS + i, `${u}連`, '0', 'units'));
  for (const [first, board, name] of [[FIELD_PRIOR_MAIN, 'メイン', 'prior-main'], [FIELD_PRIOR_SUB, 'サブ', 'prior-sub']]) {
    WIDE.forEach((w, i) => numberField($('estimate-priors'), first + i, `${board}${w}`, '1', name));
  }
  $('estimate').addEventListener('input', updateEstimate);
}

// ---- Tabs, start-up, offline ------------------------------------------

function showTab(tab) {
  for (const t of document.querySelectorAll('[role="tab"]')) {
    const selected = t === tab;
    t.setAttribute('aria-selected', String(selected));
    $(t.getAttribute('aria-controls')).hidden = !selected;
  }
  if (tab.id === 'tab-compare') drawComparison();
  if (tab.id === 'tab-estimate') updateEstimate();
}

async function start() {
  zq = await createZqModule({
    zqDraw: draw,
    zqRunEnded: runEnded,
    zqShowMessage: showMessage,
    zqPlayCue: playCue,
    zqShowError: showError,
  });
  wireSimulator();
  wireBatch();
  wireEstimate();
  $('compare-rule').addEventListener('change', drawComparison);
  for (const t of document.querySelectorAll('[role="tab"]')) t.addEventListener('click', () => showTab(t));
  draw();
  $('loading').hidden = true;
  showTab($('tab-sim'));
  $('Command1').focus();
  document.body.dataset.ready = 'yes';
}

start().catch((e) => {
  $('loading').textContent = `読み込めませんでした: ${e.message}`;
});

if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
