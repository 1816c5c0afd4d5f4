// シミュレータ: draws the state the module hands over and forwards the
// user's clicks. Every rule of the machine lives in the C++ module.
import { $, fillSelect } from './dom.js';
import { callJson, zq } from './wasm.js';
import { playCue, prepareAudio } from './cue.js';

export function draw() {
  const s = callJson('zq_sim_state');
  document.title = s.title;
  $('title').textContent = s.title;
  $('version').textContent = s.version;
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

// What the module calls back during a run.
export const hooks = {
  zqDraw: draw,
  zqRunEnded: runEnded,
  zqShowMessage: showMessage,
  zqPlayCue: playCue,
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
