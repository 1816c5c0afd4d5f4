// シミュレータ: draws the state the module hands over and forwards the
// user's clicks. Every rule of the machine lives in the C++ module.
import { $, fillSelect } from './dom.js';
import { callJson, zq } from './wasm.js';
import { playCue, prepareAudio } from './cue.js';

// The page words these captions in Japanese, as the desktop's menus do; the
// desktop window keeps the model's captions.
const PAGE_CAPTIONS = { Frame1: '状態', Command1: 'スタート', Command2: 'ストップ' };

// The relative luminance of '#rrggbb', as contrast ratios are reckoned.
function luminance(hex) {
  const [r, g, b] = [1, 3, 5].map((i) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// While the win cue plays the run is not over: Start stays locked, and the
// page says why.
const cuePlaying = () => document.body.dataset.cue === 'playing';

export function draw() {
  const s = callJson('zq_sim_state');
  document.title = s.title;
  $('title').textContent = s.title;
  $('version').textContent = s.version;
  for (const el of document.querySelectorAll('#sim [data-ctl]')) {
    const text = PAGE_CAPTIONS[el.dataset.ctl] ?? s.text[el.dataset.ctl];
    if (text !== undefined && el.textContent !== text) el.textContent = text;
  }
  const history = s.text.Text14.replace(/\r\n/g, '\n');
  if ($('Text14').value !== history) $('Text14').value = history;
  $('Shape1').style.background = s.lamp;
  // The lamp's words in black or white, whichever reads better on it.
  $('Shape1').style.color = luminance(s.lamp) > 0.18 ? '#000' : '#fff';
  for (const [name, shown] of Object.entries(s.shown)) $(name).style.visibility = shown ? 'visible' : 'hidden';
  for (const [name, enabled] of Object.entries(s.enabled)) $(name).disabled = !enabled;
  for (const [name, value] of Object.entries(s.value)) $(name).checked = value === 1;
  for (const [name, items] of Object.entries(s.items)) {
    fillSelect($(name), items);
    $(name).selectedIndex = s.index[name];
  }
  $('sound').checked = s.sound;
  if (cuePlaying()) $('Command1').disabled = true;
  $('cue-note').hidden = !cuePlaying();
  document.body.dataset.running = s.running ? 'yes' : 'no';
  return s;
}

// How the stay ended, for the live region: "57回転で転落しました（3連）".
function stayResult(s) {
  const spins = s.text.Label2;
  const units = Number(s.text.Label39);
  let end = `${spins}回転でストップしました`;
  if (s.shown.Label11) end = `${spins}回転で転落しました`;
  else if (units > 0 && s.value.Check3 === 0) end = `${spins}回転目のゼル当選で終了しました`;
  return units > 0 ? `${end}（${units}連）` : end;
}

function runEnded() {
  const s = draw();
  // Cleared first, so that the same words twice are announced twice.
  $('sim-announce').textContent = '';
  setTimeout(() => { $('sim-announce').textContent = stayResult(s); }, 50);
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

// What the module calls back during a run.
export const hooks = {
  zqDraw: draw,
  zqRunEnded: runEnded,
  zqShowMessage: showMessage,
  zqPlayCue: () => playCue(draw),
  zqShowError: showError,
};

export function wire() {
  const module = zq();
  $('Command1').addEventListener('click', () => {
    prepareAudio();
    module._zq_sim_start();
    draw();
  });
  $('Command2').addEventListener('click', () => {
    module._zq_sim_stop();
    draw();
  });
  for (const [id, combo] of [['Combo1', 1], ['Combo2', 2], ['Combo3', 3]]) {
    $(id).addEventListener('change', (e) => {
      module._zq_sim_choose(combo, e.target.selectedIndex);
      draw();
    });
  }
  for (const [id, box] of [['Check1', 1], ['Check2', 2], ['Check3', 3]]) {
    $(id).addEventListener('change', (e) => {
      module._zq_sim_check(box, e.target.checked ? 1 : 0);
      draw();
    });
  }
  $('sound').addEventListener('change', () => {
    module._zq_sim_sound_click();
    draw();
  });
  draw();
}
