// The page: loads the module, wires each tab and starts on the simulator.
// Every rule of the machine lives in the C++ module; each tab's module
// draws what the module hands over and forwards the user's input.
import { $ } from './dom.js';
import { loadModule } from './wasm.js';
import { wireTabs } from './tabs.js';
import * as simulator from './simulator.js';
import * as compare from './compare.js';
import * as batch from './batch.js';
import * as estimate from './estimate.js';
import * as count from './count.js';
import { keepPageState } from './persist.js';

// Each panel's module: wire() once the module is loaded, show() whenever
// its tab is selected.
const PANELS = { sim: simulator, compare, batch, estimate, count };

async function start() {
  await loadModule();
  for (const panel of Object.values(PANELS)) panel.wire();
  const showTab = wireTabs(Object.fromEntries(Object.entries(PANELS).map(([id, panel]) => [id, panel.show])));
  $('loading').hidden = true;
  showTab('tab-sim');
  $('Command1').focus();
  // The tab, the settings and the fields as they were before a reload; a run
  // that was going is not resumed, and its panel says so.
  keepPageState({
    isRunning: () => (document.body.dataset.running === 'yes' ? 'sim' : (!$('batch-cancel').disabled ? 'batch' : null)),
    onRestoredRun: (kind) => {
      const note = $(`${kind}-reloaded`);
      note.textContent = `再読み込みで、実行中だった${kind === 'sim' ? 'シミュレーション' : '一括シミュレーション'}は終了しました。`;
      note.hidden = false;
    },
  });
  document.body.dataset.ready = 'yes';
}

start().catch((e) => {
  $('loading').textContent = `読み込めませんでした: ${e.message}`;
});

if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
