// What the page looked like, kept across a reload: the open tab, the
// simulator's settings and check boxes, the batch fields and the 設定判別
// inputs. Values are written to localStorage as the player changes them and
// put back through the controls' own change events, so each tab's code sees
// them exactly as if they had been chosen by hand. A run (simulator or batch)
// is not resumed: the page says that the reload ended it.

import { $ } from './dom.js';

const KEY = 'zqsim-page';
const VERSION = 1;

// The controls kept, by id; the 設定判別 fields are found by their data-field.
const SIM_SELECTS = ['Combo1', 'Combo2', 'Combo3'];
const SIM_CHECKS = ['Check1', 'Check2', 'Check3', 'sound'];
const BATCH_FIELDS = ['batch-main', 'batch-sub', 'batch-rule', 'batch-stays', 'batch-seed'];
const ESTIMATE_CHECKS = ['estimate-units-recorded'];


function read() {
  try {
    const saved = JSON.parse(localStorage.getItem(KEY) ?? 'null');
    return saved && saved.version === VERSION && typeof saved === 'object' ? saved : null;
  } catch {
    return null;  // storage refused or damaged: the page starts with its defaults
  }
}

function write(state) {
  try {
    localStorage.setItem(KEY, JSON.stringify(state));
  } catch {
    // Storage refused (private mode, quota): the page works, it just forgets.
  }
}

function estimateInputs() {
  return [...document.querySelectorAll('#estimate input[data-field]')];
}

function snapshot(running) {
  const state = { version: VERSION, values: {}, checks: {}, estimate: {} };
  const tab = document.querySelector('[role="tab"][aria-selected="true"]');
  if (tab) state.tab = tab.id;
  for (const id of [...SIM_SELECTS, ...BATCH_FIELDS]) if ($(id)) state.values[id] = $(id).value;
  for (const id of [...SIM_CHECKS, ...ESTIMATE_CHECKS]) if ($(id)) state.checks[id] = $(id).checked;
  for (const input of estimateInputs()) state.estimate[input.dataset.field] = input.value;
  state.running = running;
  return state;
}

function fire(el, type) {
  el.dispatchEvent(new Event(type, { bubbles: true }));
}

// Puts a saved value back and lets the control's own handler act on it.
function restoreSelect(el, value) {
  if (el.disabled || el.value === value) return;
  if (![...el.options].some((o) => o.value === value)) return;
  el.value = value;
  fire(el, 'change');
}

function restoreCheck(el, checked) {
  if (el.disabled || el.checked === checked) return;
  // A click toggles exactly like the player's: the handlers that toggle
  // (the sound) and those that read the box (the settings) both stay right.
  el.click();
}

// Restores what was saved and keeps saving from now on. Call it once every
// tab is wired. `isRunning()` says whether a run (simulator or batch) is going
// at the moment the page is left.
export function keepPageState({ isRunning, onRestoredRun }) {
  const saved = read();
  if (saved) {
    for (const id of SIM_SELECTS) if ($(id) && saved.values?.[id] !== undefined) restoreSelect($(id), String(saved.values[id]));
    for (const id of [...SIM_CHECKS, ...ESTIMATE_CHECKS]) {
      if ($(id) && typeof saved.checks?.[id] === 'boolean') restoreCheck($(id), saved.checks[id]);
    }
    for (const id of BATCH_FIELDS) {
      const el = $(id);
      const value = saved.values?.[id];
      if (!el || typeof value !== 'string') continue;
      if (el.tagName === 'SELECT') restoreSelect(el, value);
      else el.value = value;
    }
    let typed = false;
    for (const input of estimateInputs()) {
      const value = saved.estimate?.[input.dataset.field];
      if (typeof value === 'string' && value !== input.value) {
        input.value = value;
        typed = true;
      }
    }
    if (typed && $('estimate')) fire($('estimate'), 'input');
    const tab = saved.tab && $(saved.tab);
    if (tab && tab.getAttribute('role') === 'tab') tab.click();
    if (saved.running && onRestoredRun) onRestoredRun(saved.running);
  }

  let pending = 0;
  const save = () => {
    clearTimeout(pending);
    pending = 0;
    write(snapshot(isRunning()));
  };
  const soon = () => {
    if (!pending) pending = setTimeout(save, 200);
  };
  document.addEventListener('change', soon, true);
  document.addEventListener('input', soon, true);
  for (const t of document.querySelectorAll('[role="tab"]')) t.addEventListener('click', soon);
  // Leaving the page (reload, closing, the phone putting the tab away):
  // the latest values and whether a run was going.
  addEventListener('pagehide', save);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') save();
  });
  // A run's start and end change what a reload would have to report.
  const observer = new MutationObserver(soon);
  observer.observe(document.body, { attributes: true, attributeFilter: ['data-running'] });
  if ($('batch-cancel')) observer.observe($('batch-cancel'), { attributes: true, attributeFilter: ['disabled'] });
  save();
}
