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
    if (!cue.loading) {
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

function drawComparison() {
  const rows = JSON.parse(zq.UTF8ToString(zq._zq_exact_table(Number($('compare-rule').value))));
  const body = $('compare-table').tBodies[0];
  body.replaceChildren(...rows.map((r) => {
    const tr = document.createElement('tr');
    const cells = [`設定${r.main}`, `設定${r.sub}`, fixed(r.spins_mean, 2), String(r.spins_median),
      `${fixed(r.win_share * 100, 2)}%`, fixed(r.units_mean, 3), fixed(r.average_streak, 3)];
    tr.replaceChildren(...cells.map((c) => Object.assign(document.createElement('td'), { textContent: c })));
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
    if (!worker) {
      worker = new Worker('batch-worker.js');
      worker.onmessage = ({ data }) => {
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
        }
      };
      worker.onerror = (e) => {
        batchRunning(false);
        $('batch-status').textContent = `一括シミュレーションを実行できません: ${e.message}`;
      };
    }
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

// ---- Tabs, start-up, offline ------------------------------------------

function showTab(tab) {
  for (const t of document.querySelectorAll('[role="tab"]')) {
    const selected = t === tab;
    t.setAttribute('aria-selected', String(selected));
    $(t.getAttribute('aria-controls')).hidden = !selected;
  }
  if (tab.id === 'tab-compare') drawComparison();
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
