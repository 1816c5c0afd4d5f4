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

// Each panel's module: wire() once the module is loaded, show() whenever
// its tab is selected.
const PANELS = { sim: simulator, compare, batch, estimate };

async function start() {
  await loadModule();
  for (const panel of Object.values(PANELS)) panel.wire();
  const showTab = wireTabs(Object.fromEntries(Object.entries(PANELS).map(([id, panel]) => [id, panel.show])));
  $('loading').hidden = true;
  showTab('tab-sim');
  $('Command1').focus();
  document.body.dataset.ready = 'yes';
}

start().catch((e) => {
  $('loading').textContent = `読み込めませんでした: ${e.message}`;
});

if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
