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

// The pre-lottery pause: an in-page modal dialog; the run goes on after OK.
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

// A turn of the browser's event loop (clicks on Stop, repainting): a
// message to ourselves is a new task, queued behind the clicks and timers
// already waiting, with none of the timers' 4 ms clamp.
const turns = new MessageChannel();
let turnTaken = null;
turns.port1.onmessage = () => turnTaken?.();
function browsersTurn() {
  return new Promise((resolve) => {
    turnTaken = resolve;
    turns.port2.postMessage(0);
  });
}

// How long the spins run between two turns of the browser.
const SLICE_MS = 12;

// Drives the run that Start began, from the page's own event loop: slices of
// spins with the browser's turn between them; a pause box, the cue and a
// failure are shown without holding anything, and the run goes on once they
// are done.
async function drive() {
  const module = zq();
  const halts = callJson('zq_sim_halts');
  const haltText = () => module.UTF8ToString(module._zq_sim_halt_text());
  for (;;) {
    const halt = module._zq_sim_step(SLICE_MS);
    if (halt === halts.slice) {
      draw();
      await browsersTurn();
    } else if (halt === halts.pause) {
      draw();  // the page shows the spin that led to the pause
      await showMessage(haltText(), module.UTF8ToString(module._zq_sim_pause_title()));
    } else if (halt === halts.cue) {
      if (draw().sound) await playCue(draw);
    } else {
      if (halt === halts.failed) showError(haltText());
      runEnded();
      return;
    }
  }
}

export function wire() {
  const module = zq();
  $('Command1').addEventListener('click', () => {
    prepareAudio();
    if (module._zq_sim_start()) drive();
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
