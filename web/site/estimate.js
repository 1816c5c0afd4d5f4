// 設定判別: the counts typed so far give the posterior over the settings;
// the worker works out the spins still needed. The fields, their numbers and
// the add-on rows are the module's.
import { $ } from './dom.js';
import { estimateFields, callJson, zq } from './wasm.js';
import { listen, postToWorker } from './worker.js';

// The captions of the counts, by the module's names for them.
const CAPTIONS = { spins: '回転数', big: 'BIG', reg: 'REG', replay: 'リプ', cherry: 'チェリー',
  miss: 'ハズレ', wins: 'ゼル当選' };
const NEEDED = ['main90', 'main95', 'sub90', 'sub95'];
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
  texts[estimateFields().units_recorded] = $('estimate-units-recorded').checked ? '1' : '0';
  return texts;
}

// The settings sharing the top probability (`top`, none without data) in bold.
function drawPosterior(el, dist, top) {
  const { settings } = estimateFields();
  el.replaceChildren(...dist.flatMap((p, i) => {
    const label = Object.assign(document.createElement('span'), { textContent: settings[i] });
    const bar = document.createElement('div');
    bar.className = 'bar';
    const fill = document.createElement('span');
    fill.style.width = `${p * 100}%`;
    bar.append(fill);
    const value = Object.assign(document.createElement('span'), { textContent: `${(p * 100).toFixed(1)}%` });
    value.dataset.p = String(p);
    if (top.includes(i)) label.style.fontWeight = 'bold';
    return [label, bar, value];
  }));
}

// The module words each figure: '…' while they are being worked out
// (undefined), nothing when there are none (null).
function drawNeeded(needed) {
  for (const key of NEEDED) $(`needed-${key}`).textContent = needed === null ? '' : needed?.[key] ?? '…';
}

// The message about the first problem stands under the field it is about, or
// above the result when it is between fields; every field concerned is
// marked.
function showError(error) {
  const marked = new Set(error?.marked ?? []);
  for (const input of document.querySelectorAll('#estimate input[data-field]')) {
    const bad = marked.has(Number(input.dataset.field));
    input.classList.toggle('bad', bad);
    input.setAttribute('aria-invalid', String(bad));
  }
  const message = $('estimate-error');
  message.textContent = error ? error.message : '';
  message.dataset.reason = error?.reason ?? '';
  const own = error?.fields.length === 1 ? $(`estimate-field-${error.fields[0]}`) : null;
  for (const field of marked) $(`estimate-field-${field}`).closest('details')?.setAttribute('open', '');
  if (own) {
    own.closest('label').after(message);
  } else {
    document.querySelector('#estimate .posterior').before(message);
  }
}

function updateEstimate() {
  const module = zq();
  const texts = estimateTexts();
  texts.forEach((text, field) => module.ccall('zq_estimate_set', null, ['number', 'string'], [field, text]));
  const r = callJson('zq_estimate_compute', 0);
  showError(r.error);
  if (r.error) {
    $('estimate-units-note').hidden = true;
    $('estimate-units').classList.remove('left-out');
    // No result stands beside input that is wrong.
    $('estimate-main').replaceChildren();
    $('estimate-sub').replaceChildren();
    $('estimate-top').textContent = '';
    $('estimate-fit').textContent = '';
    clearTimeout(neededTimer);
    ++neededAsked;
    drawNeeded(null);
    return;
  }
  // Units typed but not recorded are left out: the fields and the result say so.
  $('estimate-units-note').hidden = !r.units_left_out;
  $('estimate-units').classList.toggle('left-out', r.units_left_out);
  // With nothing counted the bars are the prior weights alone, which name no
  // winner; settings that share the top are all shown in bold (同率).
  drawPosterior($('estimate-main'), r.main, r.no_data ? [] : r.top_settings.main);
  drawPosterior($('estimate-sub'), r.sub, r.no_data ? [] : r.top_settings.sub);
  if (r.no_data) {
    $('estimate-top').textContent = 'まだデータがありません。高確率中に数えた回数を入力すると、設定の確率を求めます。';
  } else {
    $('estimate-top').textContent = `最有力: メイン基板 ${r.top_text.main}、サブ基板 ${r.top_text.sub}`
      + (r.units_left_out ? '（上乗せの数は使っていません）' : '');
  }
  $('estimate-fit').textContent = r.fit.text;
  $('estimate-fit').classList.toggle('outside', !r.fit.plausible);
  // The spins still needed take a moment: the worker works them out once
  // typing pauses. Any answer still on its way is for older input from now
  // on: only the answer to the question about this input is shown.
  drawNeeded(undefined);
  clearTimeout(neededTimer);
  const id = ++neededAsked;
  neededTimer = setTimeout(() => postToWorker({ type: 'needed', id, texts }), 250);
}

export function wire() {
  const f = estimateFields();
  for (const { name, field } of f.counts) numberField($('estimate-counts'), field, CAPTIONS[name], '0', name);
  f.units.forEach((u, i) => numberField($('estimate-units'), f.units_first + i, `${u}連`, '0', 'units'));
  for (const [first, board, name] of [[f.prior_main_first, 'メイン', 'prior-main'],
    [f.prior_sub_first, 'サブ', 'prior-sub']]) {
    f.settings.forEach((setting, i) => numberField($('estimate-priors'), first + i, `${board}${setting}`, '1', name));
  }
  listen('needed', (data) => {
    if (data.id === neededAsked) drawNeeded(data.result.error ? null : data.result.needed);
  });
  $('estimate').addEventListener('input', updateEstimate);
}

export const show = updateEstimate;
