// The counting tab: one tap per event while playing, every tap stored in
// IndexedDB before it is shown as counted, the posterior on the same screen;
// and the list of sessions (open, rename, delete and undo, combine, export,
// import, a link that carries a session).
//
// Taps count on release (click), never on press or repeat, so a long press
// counts once. A second tap on the same button within TAP_GUARD_MS of the
// first, or a tap on the units panel within TAP_GUARD_MS of its opening, is
// taken for a double tap and ignored, and the page says so: real spins are
// seconds apart. Taps are stored one after another, in order; none is
// dropped while an earlier one is being written.

import { $ } from './dom.js';
import { zq } from './wasm.js';
import { IdbStore, MemoryStore } from './store.js';
import { createRecords } from './records.js';

const TAP_GUARD_MS = 400;
const OPEN_KEY = 'zqsim-count-open';
const ROLES = [['big', 'BIG'], ['reg', 'REG'], ['replay', 'リプレイ'], ['cherry', 'チェリー'],
  ['miss', 'ハズレ'], ['coin15', '15枚']];
const WIDE = ['１', '２', '３', '４', '５', '６'];


let rec = null;           // the module's records functions
let store = null;         // IdbStore, or MemoryStore once storage is refused
let current = null;       // the open session: {id, name, date, spinMode, notes, created, events}
let queue = Promise.resolve();  // taps and undos, one after another
let lastDeleted = null;   // id of the session whose delete can be undone
let unitsOpenedAt = 0;
const lastTapAt = new Map();
let wakeLock = null;

// ---- Small helpers ----------------------------------------------------

function guardMs() {
  return globalThis.zqTapGuardMs ?? TAP_GUARD_MS;
}

function today() {
  const d = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

function newId() {
  return [...crypto.getRandomValues(new Uint8Array(16))].map((b) => b.toString(16).padStart(2, '0')).join('');
}

function say(text) {
  $('count-message').textContent = text;
}

function nameOf(s) {
  return s.name.trim() === '' ? '(名前なし)' : s.name;
}

function remember(id) {
  try {
    localStorage.setItem(OPEN_KEY, id);
  } catch {
    // nothing to keep it in: the newest session opens next time
  }
}

// ---- Storage that may fail --------------------------------------------

function showUnsaved(reason) {
  $('count-unsaved-reason').textContent = reason;
  $('count-unsaved').hidden = false;
  document.body.dataset.countStorage = 'memory';
}

// Storage refused a write: from now on everything stays in the page, the
// open session included, and the screen says so.
async function storageFailed(error) {
  if (!store.persistent) return;
  const memory = new MemoryStore();
  if (current) await memory.putSessions([current]);
  store = memory;
  showUnsaved(`保存に失敗しました: ${error?.name === 'QuotaExceededError' ? '空き容量がありません' : (error?.message || error)}`);
}

async function write(fn) {
  try {
    await fn(store);
  } catch (e) {
    await storageFailed(e);
    await fn(store);
  }
}

// ---- Drawing ----------------------------------------------------------

function percent(p) {
  return `${(p * 100).toFixed(1)}%`;
}

function drawPosteriorRow(row, dist, top) {
  row.replaceChildren(row.firstElementChild, ...dist.map((p, i) => {
    const td = document.createElement('td');
    td.textContent = percent(p);
    td.dataset.p = String(p);
    td.style.setProperty('--p', String(p));
    if (i === top) td.className = 'lead';
    return td;
  }));
}

function draw(r) {
  const counts = r.counts ?? {};
  for (const [kind] of ROLES) $(`count-n-${kind}`).textContent = String(counts[kind] ?? 0);
  $('count-n-win').textContent = String(counts.wins ?? 0);
  $('count-spins').textContent = String(counts.spins ?? 0);
  const typed = current?.spinMode === 'typed';
  $('count-spins-how').textContent = typed ? '台の表示から入力' : 'タップの合計';
  $('count-typed').hidden = !typed;
  $('count-coin15').hidden = typed;
  $('count-undo').disabled = !current || current.events.length === 0;
  for (const input of document.querySelectorAll('input[name="count-mode"]')) {
    input.checked = input.value === (current?.spinMode ?? 'taps');
    input.disabled = Boolean(current && current.events.length > 0);
  }
  if (r.error) {
    say(r.error);
    return;
  }
  drawPosteriorRow($('count-post-main'), r.main, r.top_main);
  drawPosteriorRow($('count-post-sub'), r.sub, r.top_sub);
  $('count-best').replaceChildren(...bestParts(r).flatMap((text, i) => [
    ...(i > 0 ? [' '] : []), Object.assign(document.createElement('span'), { textContent: text })]));
}

// A board whose top is shared names no winner (as the desktop's screen).
function tied(dist, top) {
  return dist.filter((p) => Math.abs(p - dist[top]) <= 1e-12 * dist[top]).length > 1;
}

// The most likely main and sub settings and their pair, in words, as parts
// that a narrow screen may put on separate lines.
function bestParts(r) {
  const board = (name, dist, top) => (tied(dist, top) ? `${name} 差なし` : `${name} 設定${WIDE[top]} (${percent(dist[top])})`);
  const pair = tied(r.main, r.top_main) || tied(r.sub, r.top_sub) ? [] : [`組で ${percent(r.pairs[r.top_main][r.top_sub])}`];
  return [`最有力: ${board('メイン', r.main, r.top_main)}`, `× ${board('サブ', r.sub, r.top_sub)}`, ...pair];
}

function bestText(r) {
  return bestParts(r).join(' ');
}

function drawHeader() {
  $('count-name').textContent = current ? nameOf(current) : '(セッションなし)';
  $('count-date').textContent = current ? current.date : today();
}

// ---- The open session -------------------------------------------------

async function openSession(meta) {
  const events = await store.events(meta.id);
  const session = { ...meta, events };
  const r = rec.open(session);
  if (r.error) {
    say(`保存されたセッションを読めません: ${r.error}`);
    return false;
  }
  current = session;
  remember(current.id);
  drawHeader();
  draw(r);
  return true;
}

async function createSession(name = '', notes = '') {
  const mode = document.querySelector('input[name="count-mode"]:checked')?.value ?? 'taps';
  const session = { id: newId(), name, date: today(), spinMode: mode, notes, created: Date.now(), events: [] };
  await write((s) => s.put(session));
  current = session;
  remember(session.id);
  rec.open(session);
  drawHeader();
}

// No session open (none yet, or the open one deleted): the first tap starts one.
function showNoSession() {
  current = null;
  drawHeader();
  draw(rec.open({ id: '0'.repeat(32), name: '', date: today(), spinMode: 'taps', notes: '', events: [] }));
}

// Jobs run one after another; body[data-count-pending] counts those not
// yet done (0: every tap so far is stored and shown).
let pending = 0;

function enqueue(job) {
  document.body.dataset.countPending = String(++pending);
  queue = queue.then(job).catch((e) => say(`エラー: ${e.message}`)).finally(() => {
    document.body.dataset.countPending = String(--pending);
  });
  return queue;
}

// One tap: checked by the module, stored (committed), then counted.
function tap(event) {
  return enqueue(async () => {
    if (!current) await createSession();
    event.at = Date.now();
    const refusal = rec.check(event);
    if (refusal) {
      say(refusal);
      return;
    }
    const seq = current.events.length;
    await write((s) => s.append(current.id, seq, event));
    current.events.push(event);
    draw(rec.push(event));
  });
}

function undo() {
  return enqueue(async () => {
    if (!current || current.events.length === 0) {
      say('取り消すタップがありません');
      return;
    }
    const seq = current.events.length - 1;
    await write((s) => s.removeEvent(current.id, seq));
    current.events.pop();
    draw(rec.pop());
  });
}

// Whether this click is the echo of a double tap: see the top of the file.
function doubled(button, e) {
  const now = e.timeStamp;
  const last = lastTapAt.get(button) ?? -Infinity;
  const panel = button.closest('#count-units') ? unitsOpenedAt : -Infinity;
  if (now - last < guardMs() || now - panel < guardMs()) {
    say('二度押しとして無視しました');
    return true;
  }
  lastTapAt.set(button, now);
  return false;
}

function onTap(button, fn) {
  button.addEventListener('click', (e) => {
    if (doubled(button, e)) return;
    say('');
    fn();
  });
  button.addEventListener('contextmenu', (e) => e.preventDefault());
}

function showUnits(open) {
  $('count-units').hidden = !open;
  $('count-pad').hidden = open;
  if (open) unitsOpenedAt = performance.now();
}

// ---- Keeping the screen on --------------------------------------------

async function holdScreen(on) {
  if (!on) {
    const lock = wakeLock;
    wakeLock = null;
    await lock?.release().catch(() => {});
    document.body.dataset.wakeLock = 'off';
    return;
  }
  if (!('wakeLock' in navigator)) {
    document.body.dataset.wakeLock = 'unavailable';
    return;
  }
  if (wakeLock && !wakeLock.released) return;
  try {
    wakeLock = await navigator.wakeLock.request('screen');
    document.body.dataset.wakeLock = 'on';
  } catch {
    document.body.dataset.wakeLock = 'refused';
  }
}

function countTabOpen() {
  return !$('count').hidden;
}

// ---- Session list -----------------------------------------------------

let chosen = new Set();

async function drawList() {
  const list = (await store.list()).sort((a, b) => (b.date.localeCompare(a.date) || b.created - a.created));
  chosen = new Set([...chosen].filter((id) => list.some((s) => s.id === id)));
  $('count-list').replaceChildren(...list.map((s) => {
    const li = document.createElement('li');
    li.dataset.id = s.id;
    const box = Object.assign(document.createElement('input'), { type: 'checkbox', checked: chosen.has(s.id) });
    box.setAttribute('aria-label', `${nameOf(s)} ${s.date} を選ぶ`);
    box.addEventListener('change', () => {
      if (box.checked) chosen.add(s.id);
      else chosen.delete(s.id);
    });
    const label = document.createElement('span');
    label.className = 'session-label';
    const name = Object.assign(document.createElement('b'), { textContent: nameOf(s) });
    const info = Object.assign(document.createElement('small'),
      { textContent: ` ${s.date} ・ ${s.eventCount} タップ${current?.id === s.id ? ' ・ 表示中' : ''}` });
    label.append(name, info);
    const button = (text, fn) => {
      const b = Object.assign(document.createElement('button'), { type: 'button', textContent: text });
      b.setAttribute('aria-label', `${text}: ${nameOf(s)} ${s.date}`);
      b.addEventListener('click', fn);
      return b;
    };
    li.append(box, label,
      button('開く', () => enqueue(async () => {
        if (await openSession(s)) $('count-dialog').close();
      })),
      button('名前変更', () => enqueue(async () => {
        const name = prompt('新しい名前 (ホール、台番号など)', s.name);
        if (name === null) return;
        const meta = { ...s, name: name.slice(0, 200) };
        await write((st) => st.put(meta));
        if (current?.id === s.id) {
          current.name = meta.name;
          drawHeader();
        }
        await drawList();
      })),
      button('削除', () => enqueue(async () => {
        if (!confirm(`「${nameOf(s)}」(${s.date}, ${s.eventCount} タップ) を削除しますか？`)) return;
        await write((st) => st.remove(s.id));
        lastDeleted = s.id;
        $('count-undelete').hidden = false;
        $('count-list-status').textContent = `「${nameOf(s)}」を削除しました`;
        if (current?.id === s.id) showNoSession();
        await drawList();
      })));
    return li;
  }));
  $('count-list-empty').hidden = list.length > 0;
  $('count-notes').value = current?.notes ?? '';
  $('count-notes').disabled = !current;
}

async function chosenSessions() {
  const ids = chosen.size > 0 ? [...chosen] : (current ? [current.id] : []);
  const metas = (await store.list()).filter((s) => ids.includes(s.id));
  return Promise.all(metas.map(async (m) => ({ ...m, events: m.id === current?.id ? current.events : await store.events(m.id) })));
}

// ---- Export, share, import --------------------------------------------

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function exportSessions(sessions, listStatus) {
  if (sessions.length === 0) {
    listStatus('書き出すセッションがありません');
    return;
  }
  const out = rec.write(sessions);
  if (out.error) {
    listStatus(`書き出せません: ${out.error}`);
    return;
  }
  const name = `zqsim-sessions-${sessions.length === 1 ? sessions[0].date : today()}.json`;
  const file = new File([out.text], name, { type: 'application/json' });
  if (navigator.canShare?.({ files: [file] })) {
    try {
      await navigator.share({ files: [file], title: name });
      listStatus(`${sessions.length} 件を共有しました`);
      return;
    } catch (e) {
      if (e.name === 'AbortError') return;  // the player closed the share sheet
    }
  }
  const link = Object.assign(document.createElement('a'), { href: URL.createObjectURL(file), download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  listStatus(`${sessions.length} 件を ${name} に書き出しました`);
}

async function makeLink(sessions) {
  const out = rec.write(sessions);
  if (out.error) return { error: out.error };
  const url = new URL(location.href);
  url.hash = `import=${toBase64Url(new TextEncoder().encode(out.text))}`;
  return { url: url.href };
}

// Reads a document (bytes), checked whole by the module before anything is
// stored; asks before replacing sessions already here; stores the rest in
// one transaction.
async function importBytes(bytes) {
  const doc = rec.read(bytes);
  if (doc.error) return `読み込めません: ${doc.error}`;
  const existing = [];
  for (const s of doc.sessions) if (await store.has(s.id)) existing.push(s);
  let take = doc.sessions;
  if (existing.length > 0) {
    const names = existing.map((s) => `「${nameOf(s)}」(${s.date})`).join('、');
    if (!confirm(`${names} はすでにあります。ファイルの内容で置き換えますか？\n(キャンセル: 置き換えず、ほかのセッションだけ読み込みます)`)) {
      take = doc.sessions.filter((s) => !existing.includes(s));
    }
  }
  const now = Date.now();
  const sessions = take.map((s) => ({ ...s, created: now }));
  if (sessions.length > 0) await write((st) => st.putSessions(sessions));
  const replacedOpen = current && sessions.find((s) => s.id === current.id);
  if (replacedOpen) await openSession(replacedOpen);
  const skipped = doc.sessions.length - sessions.length;
  return `${sessions.length} 件のセッションを読み込みました${skipped ? ` (${skipped} 件は置き換えませんでした)` : ''}`;
}

async function importFile(file) {
  // Never more than the format allows is read: the module refuses the
  // oversized remainder by its length.
  const LIMIT = 8 * 1024 * 1024;
  const bytes = new Uint8Array(await file.slice(0, LIMIT + 1).arrayBuffer());
  return importBytes(bytes);
}

// A link #import=<base64url of the document> opened by the site.
async function importFromLink() {
  const match = /^#import=(.*)$/s.exec(location.hash);
  if (!match) return;
  history.replaceState(null, '', location.pathname + location.search);
  const bytes = fromBase64Url(match[1]);
  $('tab-count').click();
  await openList();
  const said = bytes === null
    ? 'リンクを読み込めません: base64url の文字列ではありません'
    : `リンクから: ${await importBytes(bytes)}`;
  await drawList();
  $('count-list-status').textContent = said;
}

async function combine() {
  const sessions = await chosenSessions();
  const out = $('count-combined');
  if (sessions.length < 2) {
    out.textContent = '合算するセッションを2つ以上選んでください';
    return;
  }
  const r = rec.estimate(sessions);
  if (r.error) {
    out.textContent = `合算できません: ${r.error}`;
    return;
  }
  if (!r.same_machine_and_day
      && !confirm('日付か名前が違うセッションがあります。同じ台・同じ日として合算しますか？')) {
    out.textContent = '';
    return;
  }
  const c = r.counts;
  out.textContent = `${sessions.length} 件の合算: ${c.spins} 回転、BIG ${c.big}、REG ${c.reg}、リプレイ ${c.replay}、`
    + `チェリー ${c.cherry}、ハズレ ${c.miss}、ゼル当選 ${c.wins}\n`
    + `メイン: ${r.main.map((p, i) => `設定${WIDE[i]} ${percent(p)}`).join(' ')}\n`
    + `サブ: ${r.sub.map((p, i) => `設定${WIDE[i]} ${percent(p)}`).join(' ')}\n`
    + bestText(r);
  out.dataset.main = JSON.stringify(r.main);
  out.dataset.sub = JSON.stringify(r.sub);
}

async function openList() {
  await drawList();
  $('count-combined').textContent = '';
  if (!$('count-dialog').open) $('count-dialog').showModal();
}

// ---- Wiring -----------------------------------------------------------

function wireButtons() {
  for (const [kind] of ROLES) onTap($(`count-${kind}`), () => tap({ kind }));
  onTap($('count-win'), () => showUnits(true));
  const unitsBox = $('count-unit-buttons');
  unitsBox.replaceChildren(...rec.units().map((u) => {
    const b = Object.assign(document.createElement('button'), { type: 'button', textContent: `${u}連` });
    b.dataset.units = String(u);
    onTap(b, () => {
      showUnits(false);
      tap({ kind: 'win', units: u });
    });
    return b;
  }));
  onTap($('count-unit-none'), () => {
    showUnits(false);
    tap({ kind: 'win', units: null });
  });
  $('count-unit-cancel').addEventListener('click', () => showUnits(false));
  onTap($('count-undo'), undo);
  $('count-typed').addEventListener('submit', (e) => {
    e.preventDefault();
    const read = rec.spins($('count-spins-input').value);
    if (read.error) {
      say(read.error);
      return;
    }
    tap({ kind: 'spins', value: read.value }).then(() => { $('count-spins-input').value = ''; });
  });
  for (const input of document.querySelectorAll('input[name="count-mode"]')) {
    input.addEventListener('change', () => enqueue(async () => {
      if (!current) await createSession();
      if (current.events.length === 0 && current.spinMode !== input.value) {
        current.spinMode = input.value;
        await write((s) => s.put(current));
      }
      draw(rec.open(current));
    }));
  }
}

function wireList() {
  $('count-open-list').addEventListener('click', () => enqueue(openList));
  $('count-list-close').addEventListener('click', () => $('count-dialog').close());
  const listStatus = (text) => { $('count-list-status').textContent = text; };
  $('count-new').addEventListener('submit', (e) => {
    e.preventDefault();
    const name = ['count-new-hall', 'count-new-machine', 'count-new-text']
      .map((id) => $(id).value.trim()).filter((t) => t !== '').join(' ');
    enqueue(async () => {
      await createSession(name.slice(0, 200));
      draw(rec.open(current));
      for (const id of ['count-new-hall', 'count-new-machine', 'count-new-text']) $(id).value = '';
      $('count-dialog').close();
    });
  });
  $('count-undelete').addEventListener('click', () => enqueue(async () => {
    if (!lastDeleted) return;
    await write((s) => s.restore(lastDeleted));
    lastDeleted = null;
    $('count-undelete').hidden = true;
    listStatus('削除を取り消しました');
    await drawList();
  }));
  $('count-export').addEventListener('click', () => enqueue(async () => exportSessions(await chosenSessions(), listStatus)));
  $('count-link').addEventListener('click', () => enqueue(async () => {
    const r = await makeLink(await chosenSessions());
    if (r.error) {
      listStatus(`リンクを作れません: ${r.error}`);
      return;
    }
    $('count-link-text').value = r.url;
    $('count-link-text').hidden = false;
    if (navigator.share) navigator.share({ url: r.url }).catch(() => {});
    listStatus('リンクを作りました (データはリンクの中だけにあり、どこにも送られません)');
  }));
  $('count-combine').addEventListener('click', () => enqueue(combine));
  $('count-import').addEventListener('change', (e) => enqueue(async () => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file) return;
    const said = await importFile(file);
    await drawList();
    listStatus(said);
  }));
  $('count-notes').addEventListener('change', () => enqueue(async () => {
    if (!current) return;
    current.notes = $('count-notes').value.slice(0, 10000);
    await write((s) => s.put(current));
  }));
  $('count-unsaved-export').addEventListener('click', () => enqueue(async () => {
    exportSessions(current ? [current] : [], say);
  }));
}

// Opens storage and the session last shown; wires the tab. Resolves once
// the tab is ready (storage refused included: counting then stays in memory).
async function start() {
  rec = createRecords(zq());
  try {
    store = await IdbStore.open();
  } catch (e) {
    store = new MemoryStore();
    showUnsaved(`このブラウザは保存を許可していません (${e?.message || e})`);
  }
  wireButtons();
  wireList();
  let openId = null;
  try {
    openId = localStorage.getItem(OPEN_KEY);
  } catch {
    openId = null;
  }
  let list = [];
  try {
    list = await store.list();
  } catch (e) {
    await storageFailed(e);
  }
  const last = list.find((s) => s.id === openId)
    ?? list.filter((s) => s.date === today()).sort((a, b) => b.created - a.created)[0];
  if (!last || !(await openSession(last))) showNoSession();
  // The tab's visibility decides whether the screen is kept on.
  new MutationObserver(() => holdScreen(countTabOpen())).observe($('count'), { attributes: true, attributeFilter: ['hidden'] });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible' && countTabOpen()) holdScreen(true);
  });
  holdScreen(countTabOpen());
  document.body.dataset.countPending = String(pending);
  document.body.dataset.countReady = 'yes';
  await importFromLink();
  addEventListener('hashchange', () => enqueue(importFromLink));
}

// The panel's part in the page: wired once the module is loaded (storage
// opens in the background; body[data-count-ready] says when it is done).
export function wire() {
  start().catch((e) => {
    say(`カウントを始められません: ${e.message}`);
  });
}

export function show() {}
