// The counting tab in the system's Chromium: taps stored in IndexedDB and
// back after a reload and after the browser is killed, undo, refused taps,
// export and import (file and link), storage that refuses, an old store
// upgraded, the page's state kept across a reload. Run by tests/web/run.sh.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { CHROMIUM, openSite } from './browser.mjs';
import { ROOT, WEB, replayDraws, spin, useSites } from './harness.mjs';

const ESTIMATE = process.env.ZQ_ESTIMATE ?? join(ROOT, 'build/release/src/estimate/zqsim-estimate');
const SHOTS = join(WEB, 'screenshots');
const FIXTURES = join(import.meta.dirname, 'fixtures');
const PHONE = { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

const sites = useSites();
mkdirSync(SHOTS, { recursive: true });

// The tap guard against double taps is off unless a test asks for it, so
// that a test may tap the same button in quick succession.
async function newContext(options = {}, { guard = false } = {}) {
  const context = await sites.browser.newContext({ acceptDownloads: true, ...PHONE, ...options });
  if (!guard) await context.addInitScript(() => { globalThis.zqTapGuardMs = 0; });
  return context;
}

async function withPage(fn, options, flags) {
  const context = await newContext(options, flags);
  try {
    const { page, errors } = await openSite(context, (flags?.url ?? sites.site.url));
    await fn(page, context);
    assert.deepEqual(errors, [], 'the page logged errors');
  } finally {
    await context.close();
  }
}

const button = (page, name) => page.getByRole('button', { name, exact: true });

async function openCounting(page) {
  await page.waitForSelector('body[data-count-ready="yes"]');
  await page.click('#tab-count');
}

// Taps in order: a role's name, ['win', units] (units null: 記録しない), or
// 'undo'.
async function taps(page, list) {
  for (const t of list) {
    if (Array.isArray(t)) {
      await button(page, 'ゼル当選').click();
      await page.click(t[1] === null ? '#count-unit-none' : `#count-unit-buttons [data-units="${t[1]}"]`);
    } else {
      await button(page, t === 'undo' ? '取り消し' : t).click();
    }
  }
  await settled(page);
}

// Every tap so far stored and shown.
function settled(page) {
  return page.waitForFunction(() => document.body.dataset.countPending === '0');
}

async function counts(page) {
  return page.evaluate(() => Object.fromEntries(
    ['spins', 'n-big', 'n-reg', 'n-replay', 'n-cherry', 'n-miss', 'n-coin15', 'n-win']
      .map((k) => [k.replace('n-', ''), Number(document.getElementById(`count-${k}`).textContent)])));
}

async function posterior(page) {
  return page.evaluate(() => ({
    main: [...document.querySelectorAll('#count-post-main td')].map((td) => Number(td.dataset.p)),
    sub: [...document.querySelectorAll('#count-post-sub td')].map((td) => Number(td.dataset.p)),
    best: document.getElementById('count-best').textContent,
  }));
}

// The desktop's figures for a sessions file (its sessions combined).
function estimateSession(file) {
  return JSON.parse(execFileSync(ESTIMATE, ['--session', file, '--format', 'json'], { encoding: 'utf8' }));
}

function near(got, expected, what) {
  assert.equal(got.length, expected.length, what);
  got.forEach((p, i) => assert.ok(Math.abs(p - expected[i]) <= 1e-9, `${what}[${i}]: ${p} vs ${expected[i]}`));
}

// The tap count shown once the stored list of a session is read back.
async function storedEvents(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const req = indexedDB.open('zqsim');
    req.onsuccess = () => {
      const db = req.result;
      const all = db.transaction('events').objectStore('events').getAll();
      all.onsuccess = () => { db.close(); resolve(all.result.map((e) => e.kind)); };
      all.onerror = () => reject(all.error);
    };
    req.onerror = () => reject(req.error);
  }));
}

const SEQUENCE = ['ハズレ', 'ハズレ', 'リプレイ', ['win', 3], 'ハズレ', 'BIG', 'リプレイ', 'チェリー', '15枚', '15枚',
  'ハズレ', ['win', 11], 'REG', '15枚'];

describe('counting', () => {
  test('a sequence of taps is counted, kept across a reload, and undone back to empty', async () => {
    await withPage(async (page) => {
      await openCounting(page);
      assert.ok(await page.locator('#count-unsaved').isHidden(), 'the counts are being saved');
      assert.ok(await page.locator('#count-typed').isHidden(), 'no typed spins when the taps count them');
      // A ゼル当選 before any ハズレ is refused, and not counted.
      await taps(page, [['win', 1]]);
      assert.match(await page.locator('#count-message').textContent(), /ハズレ/);
      assert.equal((await counts(page)).win, 0);

      await taps(page, SEQUENCE);
      const c = await counts(page);
      assert.deepEqual(c, { spins: 12, big: 1, reg: 1, replay: 2, cherry: 1, miss: 4, coin15: 3, win: 2 });
      assert.deepEqual(await storedEvents(page), ['miss', 'miss', 'replay', 'win', 'miss', 'big', 'replay', 'cherry',
        'coin15', 'coin15', 'miss', 'win', 'reg', 'coin15']);

      // The same posterior as the estimator's command, to 1e-9.
      const expected = JSON.parse(execFileSync(ESTIMATE, ['--spins', '12', '--big', '1', '--reg', '1', '--replay', '2',
        '--cherry', '1', '--miss', '4', '--wins', '2', '--units', '3,11', '--format', 'json'], { encoding: 'utf8' }));
      const shown = await posterior(page);
      near(shown.main, expected.main, 'main');
      near(shown.sub, expected.sub, 'sub');

      // Everything a player needs while playing is on one 360 x 740 screen.
      const reach = await page.evaluate(() => Math.max(
        ...['count-best', 'count-undo', 'count-post-sub'].map((id) => document.getElementById(id).getBoundingClientRect().bottom)));
      assert.ok(reach <= 740, `the counting screen reaches ${reach} px`);
      await page.screenshot({ path: join(SHOTS, 'count-360x740.png') });

      await page.reload();
      await page.waitForSelector('body[data-ready="yes"]');
      await page.waitForSelector('body[data-count-ready="yes"]');
      assert.ok(await page.locator('#count').isVisible(), 'the counting tab is open again');
      assert.deepEqual(await counts(page), c);
      assert.deepEqual(await posterior(page), shown);

      for (let i = 0; i < SEQUENCE.length; ++i) await taps(page, ['undo']);
      assert.deepEqual(await counts(page), { spins: 0, big: 0, reg: 0, replay: 0, cherry: 0, miss: 0, coin15: 0, win: 0 });
      assert.ok(await button(page, '取り消し').isDisabled(), 'nothing left to undo');
      assert.deepEqual(await storedEvents(page), []);
      const flat = await posterior(page);
      flat.main.forEach((p) => assert.ok(Math.abs(p - 1 / 6) < 1e-12));
      assert.equal(flat.best, '最有力: メイン 差なし × サブ 差なし', 'no counts: no winner named');
    });
  });

  test('typed spins: role taps above the typed count are refused; units left out are accepted', async () => {
    await withPage(async (page) => {
      await openCounting(page);
      await page.check('input[name="count-mode"][value="typed"]');
      await page.waitForSelector('#count-coin15', { state: 'hidden' });  // no 15枚 when the spins are typed
      await page.fill('#count-spins-input', '３');  // a phone keyboard's full-width digit
      await page.click('#count-typed button[type="submit"]');
      await page.waitForFunction(() => document.getElementById('count-spins').textContent === '3');
      await taps(page, ['ハズレ', 'ハズレ', ['win', null], 'チェリー']);
      assert.equal((await counts(page)).cherry, 1);
      await taps(page, ['BIG']);
      assert.equal((await counts(page)).big, 0, 'a fourth role tap above 3 typed spins is refused');
      assert.notEqual(await page.locator('#count-message').textContent(), '');
      assert.ok(await page.locator('input[name="count-mode"][value="taps"]').isDisabled(), 'the mode is fixed once counted');
      await page.fill('#count-spins-input', '1');
      await page.click('#count-typed button[type="submit"]');
      await settled(page);
      assert.equal((await counts(page)).spins, 3, 'a typed count below the taps made is refused');
      assert.deepEqual(await counts(page), { spins: 3, big: 0, reg: 0, replay: 0, cherry: 1, miss: 2, coin15: 0, win: 1 });
    });
  });

  test('a double tap or a long press counts once; the units panel ignores the echo of its opening tap', async () => {
    await withPage(async (page) => {
      await openCounting(page);
      await button(page, 'ハズレ').dblclick();
      await settled(page);
      assert.equal((await counts(page)).miss, 1);
      assert.equal(await page.locator('#count-message').textContent(), '二度押しとして無視しました');
      // A long press: pressed, held, released once.
      const box = await button(page, 'リプレイ').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.waitForTimeout(800);
      await page.mouse.up();
      await settled(page);
      assert.equal((await counts(page)).replay, 1);
      // ゼル当選 double-tapped: the second tap lands on the units panel and is ignored.
      await button(page, 'ゼル当選').click();
      await page.locator('#count-unit-buttons button').first().click();
      assert.ok(await page.locator('#count-units').isVisible(), 'the panel waits for a real choice');
      await page.waitForTimeout(450);
      await page.screenshot({ path: join(SHOTS, 'count-units-360x740.png') });
      await page.locator('#count-unit-buttons [data-units="5"]').click();
      await page.waitForFunction(() => document.getElementById('count-n-win').textContent === '1');
      // The units offered are the add-on table's.
      assert.deepEqual(await page.locator('#count-unit-buttons button').evaluateAll((bs) => bs.map((b) => Number(b.dataset.units))),
        [1, 2, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25, 29]);
    }, {}, { guard: true });
  });

  test('the screen is kept on while the counting tab is open', async () => {
    await withPage(async (page) => {
      await page.evaluate(() => {
        window.wakeLog = [];
        Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
          request: async (type) => {
            window.wakeLog.push(`request ${type}`);
            const lock = { released: false, release: async () => { lock.released = true; window.wakeLog.push('release'); } };
            return lock;
          },
        } });
      });
      await openCounting(page);
      await page.waitForFunction(() => document.body.dataset.wakeLock === 'on');
      await page.click('#tab-estimate');
      await page.waitForFunction(() => document.body.dataset.wakeLock === 'off');
      assert.deepEqual(await page.evaluate(() => window.wakeLog), ['request screen', 'release']);
    });
  });
});

// A browser of our own, so that it can be killed outright: the system's
// Chromium with a profile folder, driven over its debugging port.
async function startChromium(profile) {
  const child = spawn(CHROMIUM, ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--remote-debugging-port=0', 'about:blank'],
  { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const endpoint = await new Promise((resolveEndpoint, reject) => {
    let err = '';
    child.stderr.on('data', (d) => {
      err += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(err);
      if (m) resolveEndpoint(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`chromium ended (${code}): ${err}`)));
  });
  const cdp = await chromium.connectOverCDP(endpoint);
  return { child, cdp, context: cdp.contexts()[0] };
}

describe('sessions are never lost', () => {
  test('a tap acknowledged on screen is there after the browser is killed', async () => {
    const profile = mkdtempSync(join(tmpdir(), 'zq-profile-'));
    try {
      let b = await startChromium(profile);
      let { page } = await openSite(b.context, sites.site.url);
      await page.evaluate(() => { globalThis.zqTapGuardMs = 0; });
      await openCounting(page);
      await taps(page, ['ハズレ', 'BIG', 'ハズレ', ['win', 7], 'リプレイ']);
      await page.waitForFunction(() => document.getElementById('count-n-replay').textContent === '1');
      process.kill(-b.child.pid, 'SIGKILL');
      await new Promise((r) => b.child.once('exit', r));

      b = await startChromium(profile);
      ({ page } = await openSite(b.context, sites.site.url));
      await openCounting(page);
      assert.deepEqual(await counts(page), { spins: 4, big: 1, reg: 0, replay: 1, cherry: 0, miss: 2, coin15: 0, win: 1 });
      await b.cdp.close();
      process.kill(-b.child.pid, 'SIGKILL');
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  });

  test('export, then import into an empty browser: the same sessions, counts and posterior', async () => {
    let saved, shown, id;
    await withPage(async (page) => {
      await openCounting(page);
      await page.click('#count-open-list');
      await page.fill('#count-new-hall', '駅前ホール');
      await page.fill('#count-new-machine', '123');
      await page.click('#count-new button[type="submit"]');
      await taps(page, SEQUENCE);
      shown = await posterior(page);
      await page.click('#count-open-list');
      await page.fill('#count-notes', 'メモ <b>太字ではない</b>');
      await page.locator('#count-notes').blur();
      await page.screenshot({ path: join(SHOTS, 'count-list-360x740.png') });
      const download = page.waitForEvent('download');
      await page.click('#count-export');
      saved = readFileSync(await (await download).path(), 'utf8');
    });
    const doc = JSON.parse(saved);
    assert.equal(doc.format, 'zqsim-sessions');
    assert.equal(doc.version, 1);
    assert.equal(doc.sessions.length, 1);
    ({ id } = doc.sessions[0]);
    assert.match(id, /^[0-9a-f]{32}$/);
    assert.equal(doc.sessions[0].name, '駅前ホール 123');
    assert.equal(doc.sessions[0].notes, 'メモ <b>太字ではない</b>');
    assert.deepEqual(doc.sessions[0].events.map((e) => e.units ?? e.kind),
      ['miss', 'miss', 'replay', 3, 'miss', 'big', 'replay', 'cherry', 'coin15', 'coin15', 'miss', 11, 'reg', 'coin15']);
    const file = join(mkdtempSync(join(tmpdir(), 'zq-export-')), 'sessions.json');
    writeFileSync(file, saved);
    // The desktop's command reads the phone's file to the same figures.
    const desktop = estimateSession(file);
    near(shown.main, desktop.main, 'desktop main');
    near(shown.sub, desktop.sub, 'desktop sub');

    await withPage(async (page) => {
      await openCounting(page);
      await page.click('#count-open-list');
      await page.setInputFiles('#count-import', file);
      await page.waitForFunction(() => document.getElementById('count-list-status').textContent.includes('読み込みました'));
      const row = page.locator(`#count-list li[data-id="${id}"]`);
      assert.match(await row.textContent(), /駅前ホール 123.*14 タップ/);
      assert.equal(await row.locator('b').evaluate((b) => b.children.length), 0, 'names are text, never markup');
      await row.getByRole('button', { name: /^開く/ }).click();
      await page.waitForFunction(() => !document.getElementById('count-dialog').open);
      assert.deepEqual(await posterior(page), shown);

      // The same file again: asked before replacing; declined, nothing changes.
      await taps(page, ['BIG']);
      await page.click('#count-open-list');
      const asked = [];
      page.once('dialog', (d) => { asked.push(d.message()); d.dismiss(); });
      await page.setInputFiles('#count-import', file);
      await page.waitForFunction(() => document.getElementById('count-list-status').textContent.includes('置き換えませんでした'));
      assert.match(asked[0], /すでにあります/);
      assert.match(await row.textContent(), /15 タップ/);
    });
  });

  test('a file the desktop reads opens on the phone with the same figures', async () => {
    const file = join(ROOT, 'tests/records/corpus/example.json');
    const desktop = estimateSession(file);
    await withPage(async (page) => {
      await openCounting(page);
      await page.click('#count-open-list');
      await page.setInputFiles('#count-import', file);
      await page.waitForFunction(() => document.getElementById('count-list-status').textContent.includes('読み込みました'));
      await page.locator('#count-list li').getByRole('button', { name: /^開く/ }).click();
      await page.waitForFunction(() => !document.getElementById('count-dialog').open);
      const shown = await posterior(page);
      near(shown.main, desktop.main, 'main');
      near(shown.sub, desktop.sub, 'sub');
    });
  });

  test('a bad file is refused whole, with a message naming what is wrong', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'zq-bad-'));
    const good = readFileSync(join(FIXTURES, 'sessions-two.json'), 'utf8');
    const edit = (fn) => { const d = JSON.parse(good); fn(d); return JSON.stringify(d); };
    const cases = [
      ['not JSON', '{"format": "zqsim-sessions", "version": 1,', /JSON/],
      ['another version', edit((d) => { d.version = 2; }), /版/],
      ['a negative spin count', edit((d) => { d.sessions[1].events.push({ at: 1, kind: 'spins', value: -5 }); }), /value|spins|回転/],
      ['units no column grants', edit((d) => { d.sessions[1].events[3].units = 4; }), /4/],
      ['10 MB of junk', 'x'.repeat(10 * 1024 * 1024), /大き|MiB|MB/],
    ];
    await withPage(async (page) => {
      await openCounting(page);
      await page.click('#count-open-list');
      for (const [what, text, message] of cases) {
        const file = join(dir, `${what.replace(/\W+/g, '-')}.json`);
        writeFileSync(file, text);
        await page.evaluate(() => { document.getElementById('count-list-status').textContent = ''; });
        await page.setInputFiles('#count-import', file);
        await page.waitForFunction(() => document.getElementById('count-list-status').textContent !== '');
        const said = await page.locator('#count-list-status').textContent();
        assert.match(said, /^読み込めません: /, what);
        assert.match(said, message, `${what}: ${said}`);
        assert.equal(await page.locator('#count-list li').count(), 0, `${what}: nothing imported`);
      }
      rmSync(dir, { recursive: true, force: true });
    });
  });

  test('where the browser can share files, export goes to the share sheet', async () => {
    await withPage(async (page) => {
      await page.evaluate(() => {
        window.shared = [];
        navigator.canShare = (data) => Array.isArray(data.files) && data.files.length === 1;
        navigator.share = async (data) => { window.shared.push({ name: data.files[0].name, text: await data.files[0].text() }); };
      });
      await openCounting(page);
      await taps(page, ['ハズレ', ['win', 13]]);
      await page.click('#count-open-list');
      await page.click('#count-export');
      await page.waitForFunction(() => window.shared.length === 1);
      const [{ name, text }] = await page.evaluate(() => window.shared);
      assert.match(name, /^zqsim-sessions-\d{4}-\d{2}-\d{2}\.json$/);
      assert.deepEqual(JSON.parse(text).sessions[0].events.map((e) => e.units ?? e.kind), ['miss', 13]);
      assert.match(await page.locator('#count-list-status').textContent(), /共有しました/);
    });
  });

  test('a link carrying sessions imports them; a damaged link says so', async () => {
    let link;
    await withPage(async (page) => {
      await openCounting(page);
      await taps(page, ['ハズレ', ['win', 2], 'ハズレ']);
      await page.click('#count-open-list');
      await page.click('#count-link');
      await page.waitForFunction(() => document.getElementById('count-link-text').value !== '');
      link = await page.inputValue('#count-link-text');
    });
    assert.match(link, /#import=[A-Za-z0-9_-]+$/);
    await withPage(async (page) => {
      await page.goto(link);
      await page.waitForFunction(() => document.getElementById('count-list-status').textContent.includes('読み込みました'));
      assert.equal(await page.locator('#count-list li').count(), 1);
      assert.equal(new URL(page.url()).hash, '', 'the link is taken off the address once read');
      await page.locator('#count-list li').getByRole('button', { name: /^開く/ }).click();
      await page.waitForFunction(() => !document.getElementById('count-dialog').open);
      assert.equal((await counts(page)).win, 1);
      await page.goto(`${sites.site.url}#import=***`);
      await page.waitForFunction(() => document.getElementById('count-list-status').textContent.includes('リンクを読み込めません'));
    });
  });

  test('delete asks, and the last delete can be undone; sessions of one day combine', async () => {
    await withPage(async (page) => {
      await openCounting(page);
      await page.click('#count-open-list');
      await page.setInputFiles('#count-import', join(FIXTURES, 'sessions-two.json'));
      await page.waitForFunction(() => document.querySelectorAll('#count-list li').length === 2);
      const rows = page.locator('#count-list li');
      page.once('dialog', (d) => d.dismiss());
      await rows.first().getByRole('button', { name: /^削除/ }).click();
      assert.equal(await rows.count(), 2, 'declined: kept');
      page.once('dialog', (d) => d.accept());
      await rows.first().getByRole('button', { name: /^削除/ }).click();
      await page.waitForFunction(() => document.querySelectorAll('#count-list li').length === 1);
      await page.click('#count-undelete');
      await page.waitForFunction(() => document.querySelectorAll('#count-list li').length === 2);

      for (const box of await rows.locator('input[type="checkbox"]').all()) await box.check();
      await page.click('#count-combine');
      await page.waitForFunction(() => document.getElementById('count-combined').textContent.includes('合算'));
      const expected = estimateSession(join(FIXTURES, 'sessions-two.json'));
      near(JSON.parse(await page.locator('#count-combined').getAttribute('data-main')), expected.main, 'combined main');
      near(JSON.parse(await page.locator('#count-combined').getAttribute('data-sub')), expected.sub, 'combined sub');
    });
  });

  test('storage refused from the start: counting goes on in memory, the screen says so, export works', async () => {
    const context = await newContext();
    await context.addInitScript(() => {
      Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined });
    });
    try {
      const { page, errors } = await openSite(context, sites.site.url);
      await openCounting(page);
      assert.ok(await page.locator('#count-unsaved').isVisible());
      assert.match(await page.locator('#count-unsaved').textContent(), /保存されていません/);
      await taps(page, ['ハズレ', 'BIG', ['win', 1]]);
      assert.deepEqual(await counts(page), { spins: 2, big: 1, reg: 0, replay: 0, cherry: 0, miss: 1, coin15: 0, win: 1 });
      await page.screenshot({ path: join(SHOTS, 'count-unsaved-360x740.png') });
      const download = page.waitForEvent('download');
      await page.click('#count-unsaved-export');
      const doc = JSON.parse(readFileSync(await (await download).path(), 'utf8'));
      assert.deepEqual(doc.sessions[0].events.map((e) => e.kind), ['miss', 'big', 'win']);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('storage failing in the middle (quota): no tap is dropped, the screen says so', async () => {
    await withPage(async (page) => {
      await openCounting(page);
      await taps(page, ['ハズレ', 'リプレイ']);
      await page.evaluate(() => {
        IDBObjectStore.prototype.add = function add() {
          throw new DOMException('quota', 'QuotaExceededError');
        };
      });
      await taps(page, ['BIG', 'ハズレ', ['win', 2]]);
      assert.deepEqual(await counts(page), { spins: 4, big: 1, reg: 0, replay: 1, cherry: 0, miss: 2, coin15: 0, win: 1 });
      assert.ok(await page.locator('#count-unsaved').isVisible());
      assert.match(await page.locator('#count-unsaved').textContent(), /空き容量/);
      await taps(page, ['undo', 'undo']);
      assert.equal((await counts(page)).miss, 1);
    });
  });

  test('a store of the first version is upgraded and its session opens', async () => {
    const fixture = JSON.parse(readFileSync(join(FIXTURES, 'store-v1.json'), 'utf8'));
    const context = await newContext();
    // Before the page's own scripts, once: the store as the first version left it.
    await context.addInitScript((records) => {
      if (sessionStorage.getItem('v1-made')) return;
      sessionStorage.setItem('v1-made', 'yes');
      const req = indexedDB.open('zqsim', 1);
      req.onupgradeneeded = () => req.result.createObjectStore('sessions', { keyPath: 'id' });
      req.onsuccess = () => {
        const tx = req.result.transaction('sessions', 'readwrite');
        for (const r of records) tx.objectStore('sessions').put(r);
        tx.oncomplete = () => req.result.close();
      };
    }, fixture.sessions);
    try {
      const { page, errors } = await openSite(context, sites.site.url);
      await openCounting(page);
      assert.equal(await page.evaluate(() => document.body.dataset.countStorage), undefined, 'saving');
      await page.click('#count-open-list');
      await page.waitForFunction(() => document.querySelectorAll('#count-list li').length === 2);
      await page.locator(`#count-list li[data-id="${fixture.sessions[0].id}"]`).getByRole('button', { name: /^開く/ }).click();
      await page.waitForFunction(() => !document.getElementById('count-dialog').open);
      assert.deepEqual(await counts(page), fixture.expected);
      assert.equal(await page.evaluate(() => new Promise((r) => {
        const req = indexedDB.open('zqsim');
        req.onsuccess = () => { r(req.result.version); req.result.close(); };
      })), 2);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('the page after a reload', () => {
  test('the open tab, the settings, check boxes, batch fields and 設定判別 inputs come back', async () => {
    await withPage(async (page) => {
      await page.selectOption('#Combo1', { label: '設定６' });
      await page.selectOption('#Combo2', { label: '設定３' });
      await page.check('#Check1');
      await page.uncheck('#Check3');
      await page.click('#tab-batch');
      await page.selectOption('#batch-main', { index: 4 });
      await page.fill('#batch-stays', '2500');
      await page.fill('#batch-seed', '77');
      await page.click('#tab-estimate');
      await page.fill('#estimate-field-0', '900');
      await page.fill('#estimate-field-5', '12');
      await page.check('#estimate-units-recorded');
      const before = await page.locator('#estimate-main [data-p]').evaluateAll((els) => els.map((e) => e.dataset.p));
      await page.reload();
      await page.waitForSelector('body[data-ready="yes"]');
      assert.ok(await page.locator('#estimate').isVisible());
      assert.equal(await page.inputValue('#estimate-field-0'), '900');
      assert.equal(await page.inputValue('#estimate-field-5'), '12');
      assert.ok(await page.isChecked('#estimate-units-recorded'));
      assert.deepEqual(await page.locator('#estimate-main [data-p]').evaluateAll((els) => els.map((e) => e.dataset.p)), before);
      await page.click('#tab-sim');
      assert.equal(await page.locator('#Combo1 option:checked').textContent(), '設定６');
      assert.equal(await page.locator('#Combo2 option:checked').textContent(), '設定３');
      assert.equal(await page.locator('#Text13').textContent(), '243.628', 'the engine has setting 6');
      assert.ok(await page.isChecked('#Check1'));
      assert.ok(!(await page.isChecked('#Check3')));
      await page.click('#tab-batch');
      assert.equal(await page.locator('#batch-main option:checked').textContent(), '設定５');
      assert.equal(await page.inputValue('#batch-stays'), '2500');
      assert.equal(await page.inputValue('#batch-seed'), '77');
    });
  });

  test('a run going at the reload is not resumed, and the page says the reload ended it', async () => {
    await withPage(async (page) => {
      await replayDraws(page, [spin(60000)]);  // 15枚 on every spin: a run without end
      await page.click('#Command1');
      await page.waitForFunction(() => Number(document.getElementById('Label2').textContent) > 1000);
      await page.reload();
      await page.waitForSelector('body[data-ready="yes"]');
      assert.match(await page.locator('#sim-reloaded').textContent(), /再読み込み/);
      assert.equal(await page.locator('#Label2').textContent(), '0');
      assert.ok(await page.locator('#Command1').isEnabled());
    }, {}, { url: sites.testSite.url });
  });
});
