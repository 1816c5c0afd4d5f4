// The web edition in the system's Chromium: the simulator, the comparison,
// the batch in its worker, the layout on a phone and offline use. Run by
// tests/web/run.sh after the site and zqsim-batch have been built.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { serve } from './server.mjs';
import { ROOT, WEB, idle, lottery, replayDraws, spin, text, useSites, withPage as withPageIn } from './harness.mjs';

const BATCH = process.env.ZQ_BATCH ?? join(ROOT, 'build/release/src/batch/zqsim-batch');
const ESTIMATE = process.env.ZQ_ESTIMATE ?? join(ROOT, 'build/release/src/estimate/zqsim-estimate');
const SHOTS = join(WEB, 'screenshots');

const sites = useSites();
const withPage = (url, fn, options) => withPageIn(sites.browser, url, fn, options);

async function startAndWait(page) {
  await page.click('#Command1');
  await idle(page);
}

describe('stay simulator', () => {
  test('opens with setting 1 and the window texts, and runs keep every counter consistent', async () => {
    await withPage(sites.site.url, async (page) => {
      assert.match(await page.title(), /^Zelvona Quindo Simulator Ver\d+\.\d+$/);
      // The release version, the same the commands state.
      const version = execFileSync(BATCH, ['--version'], { encoding: 'utf8' }).split('\n')[0];
      assert.equal(`zqsim-batch ${await text(page, 'version')}`, version);
      for (const [id, value] of [['Text7', '439.839'], ['Text4', '819.200'], ['Text2', '7.298'],
        ['Text5', '64.000'], ['Text13', '205.442'], ['Text19', '4.655'], ['Text1', '2.0'],
        ['Text3', '25.6'], ['Text6', '4.0'], ['Label32', '0.00'], ['Label41', '0.00連'],
        ['Label17', '上乗せなし'], ['Label30', '0']]) {
        assert.equal(await text(page, id), value, id);
      }
      assert.equal(await page.locator('#Combo1 option:checked').textContent(), '設定１');
      assert.equal(await page.locator('#Combo3 option:checked').textContent(), '50回');
      assert.ok(await page.locator('#Check3').isChecked());
      await page.selectOption('#Combo3', { label: '500回' });

      let total = 0, misses = 0, checkedFully = 0;
      for (let run = 1; run <= 3; ++run) {
        await startAndWait(page);
        const spins = Number(await text(page, 'Label2'));
        const roles = [];
        for (const id of ['Label23', 'Label24', 'Label25', 'Label26', 'Label27']) {
          roles.push(Number(await text(page, id)));
        }
        const lines = (await page.inputValue('#Text14')).split('\n');
        // Newest first: spins, spins - 1, ... each with its tag.
        lines.forEach((line, i) => assert.match(line, new RegExp(`^${spins - i}:(BIG|REG|リプ|チェリー|ハズレ|15枚)$`)));
        if (spins <= 500) {
          assert.equal(lines.length, spins);
          const fifteen = lines.filter((l) => l.endsWith(':15枚')).length;
          assert.equal(roles.reduce((a, b) => a + b, 0) + fifteen, spins, 'roles plus 15枚 = spins');
          checkedFully += 1;
        }
        total += spins;
        misses += roles[4];
        assert.equal(await text(page, 'Label30'), String(run));
        assert.equal(await text(page, 'Label32'), (total / run).toFixed(2));
        assert.equal(await text(page, 'Label42'), String(misses));
        assert.ok(await page.locator('#Label11').isVisible(), 'a run under 転落するまで続行 ends by the fall');
        assert.ok(await page.locator('#Command1').isEnabled());
        assert.equal(await page.evaluate(() => document.activeElement.id), 'Command1');
      }
      assert.ok(checkedFully > 0, 'no run short enough to count every 15枚');
    });
  });

  test('a setting change updates the 1-in-x figures and clears the statistics', async () => {
    await withPage(sites.site.url, async (page) => {
      await startAndWait(page);
      const history = await page.inputValue('#Text14');
      await page.selectOption('#Combo1', { label: '設定６' });
      for (const [id, value] of [['Text7', '348.596'], ['Text4', '720.176'], ['Text2', '7.298'],
        ['Text5', '64.000'], ['Text13', '243.628'], ['Label2', '0'], ['Label30', '0'], ['Label31', '0'],
        ['Label32', '0.00'], ['Label39', '0'], ['Label41', '0.00連'], ['Label42', '0']]) {
        assert.equal(await text(page, id), value, id);
      }
      assert.equal(await page.inputValue('#Text14'), history, 'the run stays on screen');
      await page.selectOption('#Combo2', { label: '設定６' });
      assert.equal(await text(page, 'Text19'), '1.085');
      assert.equal(await text(page, 'Text13'), '243.628', 'the main board figures stay');
    });
  });

  test('Stop ends a run that would go on for ever, and the page stayed live during it', async () => {
    await withPage(sites.testSite.url, async (page) => {
      await replayDraws(page, [spin(60000)]);  // 15枚 on every spin
      await page.click('#Command1');
      await page.waitForFunction(() => Number(document.getElementById('Label2').textContent) > 1e6);
      assert.ok(await page.locator('#Command1').isDisabled(), 'Start is locked during the run');
      assert.ok(await page.locator('#Combo1').isDisabled());
      await page.click('#Command2');
      await idle(page);
      const spins = await text(page, 'Label2');
      assert.equal(await text(page, 'Label30'), '1');
      assert.equal(await text(page, 'Label32'), `${spins}.00`);
      assert.ok((await page.inputValue('#Text14')).startsWith(`${spins}:15枚\n`));
      assert.ok(await page.locator('#Command1').isEnabled());
    });
  });

  test('the pre-lottery pause is an in-page dialog that holds the run until OK', async () => {
    await withPage(sites.testSite.url, async (page) => {
      await page.check('#Check2');
      await page.check('#Check1');
      // A miss that loses the Zelv lottery, then a replay that falls.
      await replayDraws(page, [spin(10300), lottery(200), spin(5000), lottery(1)]);
      await page.click('#Command1');
      await page.waitForSelector('#pause[open]');
      assert.equal(await text(page, 'pause-title'), 'DODURUD');
      assert.equal(await text(page, 'pause-text'), 'ゼル抽選です');
      assert.equal(await text(page, 'Label2'), '1', 'the page shows the spin that paused');
      await page.click('#pause-ok');
      await page.waitForFunction(() => document.getElementById('pause-text').textContent !== 'ゼル抽選です');
      assert.equal(await text(page, 'pause-text'), 'リプレイの転落抽選です');
      await page.click('#pause-ok');
      await idle(page);
      assert.equal(await page.inputValue('#Text14'), '2:リプ\n1:ハズレ');
      assert.ok(await page.locator('#Label11').isVisible());
    });
  });

  test('a run with a Zelv win ends with the cue, and Start comes back only after it', async () => {
    await withPage(sites.testSite.url, async (page) => {
      await page.uncheck('#Check3');
      // A miss that wins, add-on 300: 3 units under setting 1.
      await replayDraws(page, [spin(10300), lottery(1), (300 - 1) / 1024, spin(60000)]);
      await page.click('#Command1');
      await page.waitForSelector('body[data-cue="playing"]');
      assert.ok(await page.locator('#Command1').isDisabled(), 'inputs stay locked while the cue plays');
      await idle(page);
      await page.waitForFunction(() => !document.body.dataset.cue);
      assert.equal(await text(page, 'Label39'), '3');
      assert.equal(await text(page, 'Label41'), '3.00連');
      assert.ok(await page.locator('#Command1').isEnabled());
    });
  });
});

describe('comparison and batch', () => {
  function batchJson(args) {
    return execFileSync(BATCH, [...args, '--threads', '1', '--format', 'json'], { encoding: 'utf8' });
  }

  test('the comparison shows the exact figures of all 36 pairs under either rule', async () => {
    await withPage(sites.site.url, async (page) => {
      await page.click('#tab-compare');
      for (const [value, rule] of [['0', 'fall'], ['1', 'first-win']]) {
        await page.selectOption('#compare-rule', value);
        const expected = JSON.parse(execFileSync(BATCH, ['--exact-only', '--main', 'all', '--sub', 'all',
          '--rule', rule, '--format', 'json'], { encoding: 'utf8' })).rows;
        const header = await page.locator('#compare-table thead th').allTextContents();
        const rows = await page.locator('#compare-table tbody tr').evaluateAll(
          (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
        assert.equal(rows.length, 36);
        assert.equal(header.length, 10);
        rows.forEach((cells, i) => {
          const row = expected[i];
          assert.deepEqual(cells.slice(0, 2), [`設定${row.main}`, `設定${row.sub}`]);
          assert.equal(cells[2], row.spins_mean.toFixed(2), `${rule} ${row.main}/${row.sub}`);
          assert.equal(cells[3], String(row.spins_median));
          assert.equal(cells[9], row.average_streak.toFixed(3));
        });
      }
    });
  });

  test('a seeded batch gives the same figures as zqsim-batch, and a batch can be cancelled', async () => {
    await withPage(sites.site.url, async (page) => {
      await page.click('#tab-batch');
      await page.selectOption('#batch-main', { index: 1 });
      await page.selectOption('#batch-sub', { index: 4 });
      await page.selectOption('#batch-rule', '1');
      await page.fill('#batch-stays', '30000');
      await page.fill('#batch-seed', '987654321');
      await page.click('#batch-start');
      await page.waitForFunction(() => document.getElementById('batch-status').textContent.startsWith('完了'));
      const download = page.waitForEvent('download');
      await page.click('#batch-json');
      const saved = readFileSync(await (await download).path(), 'utf8');
      const expected = batchJson(['--main', '2', '--sub', '5', '--rule', 'first-win', '--stays', '30000',
        '--seed', '987654321']);
      assert.equal(saved, expected);
      const mean = JSON.parse(expected).pairs[0].figures.spins_mean.simulated;
      const row = await page.locator('#batch-figures tr[data-key="spins_mean"] td').allTextContents();
      assert.equal(row[1], mean.toFixed(4));
      assert.equal(await page.locator('#batch-spins-hist .bar').count(), 51);

      await page.fill('#batch-stays', '1000000000');
      await page.click('#batch-start');
      await page.waitForFunction(() => document.getElementById('batch-progress').value > 0);
      await page.click('#batch-cancel');
      await page.waitForFunction(() => document.getElementById('batch-status').textContent.startsWith('中止'));
      const stays = Number(await page.locator('#batch-figures tr[data-key="stays"] td').nth(1).textContent());
      assert.ok(stays > 0 && stays < 1e9 && stays % 4096 === 0, `stays after cancel: ${stays}`);
      assert.ok(await page.locator('#batch-start').isEnabled());
    });
  });
});

describe('setting estimation', () => {
  const shown = (page, id) => page.locator(`#${id} [data-p]`).evaluateAll((els) => els.map((e) => Number(e.dataset.p)));

  test('the posterior follows the typing and equals zqsim-estimate to 1e-9', async () => {
    await withPage(sites.site.url, async (page) => {
      await page.click('#tab-estimate');
      const counts = { spins: '5000', big: '10', reg: '6', replay: '700', cherry: '80', miss: '25', wins: '6' };
      const fields = ['spins', 'big', 'reg', 'replay', 'cherry', 'miss', 'wins'];
      for (const [name, value] of Object.entries(counts)) {
        await page.fill(`#estimate-field-${fields.indexOf(name)}`, value);
      }
      await page.check('#estimate-units-recorded');
      const units = [3, 1, 5, 1, 3, 11];
      const rows = [1, 2, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25, 29];
      for (const row of new Set(units)) {
        await page.fill(`#estimate-field-${8 + rows.indexOf(row)}`, String(units.filter((u) => u === row).length));
      }
      const args = fields.flatMap((name) => [`--${name}`, counts[name]]);
      const expected = JSON.parse(execFileSync(ESTIMATE, [...args, '--units', units.join(','), '--format', 'json'],
        { encoding: 'utf8' }));
      for (const [id, dist] of [['estimate-main', expected.main], ['estimate-sub', expected.sub]]) {
        const got = await shown(page, id);
        assert.equal(got.length, 6);
        got.forEach((p, i) => assert.ok(Math.abs(p - dist[i]) <= 1e-9, `${id}[${i}]: ${p} vs ${dist[i]}`));
      }
      await page.waitForFunction(() => !document.getElementById('needed-sub90').textContent.includes('…'));
      // The command's unrounded figure, to the two significant figures shown.
      const figure = expected.spinsFor80PercentChance.sub['90'];
      const step = 10 ** Math.max(0, Math.floor(Math.log10(figure)) - 1);
      assert.equal(await text(page, 'needed-sub90'), `約 ${(Math.round(figure / step) * step).toLocaleString('en-US')} 回転`);
      assert.equal(await text(page, 'needed-main90'), '1000万回転を超える');

      // Bad input names its fields in Japanese, hides the result and keeps
      // the module alive.
      await page.fill('#estimate-field-6', '26');
      assert.equal(await text(page, 'estimate-error'),
        'ゼル当選 (26) がハズレ (25) を超えています (ゼル抽選はハズレで行われます)');
      assert.ok(await page.locator('#estimate-field-6.bad').isVisible());
      assert.ok(await page.locator('#estimate-field-5.bad').isVisible());
      assert.deepEqual(await shown(page, 'estimate-main'), []);
      assert.equal(await text(page, 'estimate-top'), '');
      await page.fill('#estimate-field-6', '6');
      assert.equal(await text(page, 'estimate-error'), '');
      assert.equal((await shown(page, 'estimate-main')).length, 6);
    });
  });

  test('no data names no winner, counts that fit no setting are said to, huge weights still work', async () => {
    await withPage(sites.site.url, async (page) => {
      await page.click('#tab-estimate');
      assert.match(await text(page, 'estimate-top'), /^まだデータがありません/);
      assert.equal(await page.locator('#estimate-main span[style*="bold"]').count(), 0);
      const slip = { spins: '20000', big: '60', reg: '28', replay: '2740', cherry: '312', miss: '840', wins: '30' };
      const fields = ['spins', 'big', 'reg', 'replay', 'cherry', 'miss', 'wins'];
      for (const [name, value] of Object.entries(slip)) await page.fill(`#estimate-field-${fields.indexOf(name)}`, value);
      assert.equal(await text(page, 'estimate-fit'), 'どの設定とも合いません: ハズレが多すぎます — 入力を確かめてください');
      assert.ok(await page.locator('#estimate-fit.outside').isVisible());
      await page.fill('#estimate-field-5', '84');
      assert.match(await text(page, 'estimate-fit'), /^当てはまり: p = /);
      // Weights whose sum overflows a double: normalised, not NaN.
      await page.click('#estimate details summary');
      for (const field of [22, 23]) await page.fill(`#estimate-field-${field}`, '1e308');
      for (const field of [24, 25, 26, 27]) await page.fill(`#estimate-field-${field}`, '0');
      assert.equal(await text(page, 'estimate-error'), '');
      const main = await shown(page, 'estimate-main');
      assert.deepEqual(main.map((p) => Number.isFinite(p)), [true, true, true, true, true, true]);
      assert.ok(Math.abs(main[0] + main[1] - 1) < 1e-12, String(main));
    });
  });

  // The typed-input table that the command and the desktop window run too.
  test('the typed-input table gets the same verdicts, messages beside the fields concerned', async () => {
    const rows = [1, 2, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25, 29];
    const counts = ['spins', 'big', 'reg', 'replay', 'cherry', 'miss', 'wins'];
    const number = (key) => {
      if (counts.includes(key)) return counts.indexOf(key);
      if (key.startsWith('u')) return 8 + rows.indexOf(Number(key.slice(1)));
      return 8 + rows.length + (key.startsWith('pm') ? 0 : 6) + Number(key.slice(2)) - 1;
    };
    const keys = [...counts, ...rows.map((u) => `u${u}`), ...[1, 2, 3, 4, 5, 6].flatMap((i) => [`pm${i}`, `ps${i}`])];
    const cases = readFileSync(join(ROOT, 'tests/estimate/input_cases.txt'), 'utf8').split('\n')
      .filter((line) => line !== '' && !line.startsWith('#'))
      .map((line) => {
        const [name, inputs, verdict, marked] = line.split('|');
        const texts = {};
        for (const assignment of inputs.split(';')) {
          const a = assignment.replace(/^ +/, '');
          const eq = a.indexOf('=');
          texts[a.slice(0, eq)] = a.slice(eq + 1).replace(/ +$/, '');
        }
        const [reason, ...fields] = verdict.trim().split(/ +/);
        return { name: name.trim(), texts, reason, marked: marked ? marked.trim().split(/ +/) : fields };
      });
    await withPage(sites.site.url, async (page) => {
      await page.click('#tab-estimate');
      await page.click('#estimate details summary');  // the prior weights
      for (const c of cases) {
        await page.setChecked('#estimate-units-recorded', c.texts.recorded === '1');
        for (const key of keys) {
          const fallback = key.startsWith('p') ? '1' : '0';
          const field = page.locator(`#estimate-field-${number(key)}`);
          const typed = c.texts[key] ?? fallback;
          if (await field.inputValue() !== typed) await field.fill(typed);
        }
        const error = await text(page, 'estimate-error');
        const reason = await page.locator('#estimate-error').getAttribute('data-reason');
        const bad = await page.locator('#estimate input.bad').evaluateAll((els) => els.map((e) => Number(e.dataset.field)));
        if (c.reason === 'ok') {
          assert.equal(error, '', c.name);
          assert.equal((await shown(page, 'estimate-main')).length, 6, c.name);
          continue;
        }
        assert.equal(reason, c.reason, c.name);
        assert.match(error, /[ぁ-んァ-ヶ一-龠]/, `${c.name}: ${error}`);
        assert.deepEqual(bad.sort((a, b) => a - b), c.marked.map(number).sort((a, b) => a - b), c.name);
        assert.deepEqual(await shown(page, 'estimate-main'), [], c.name);
        // A message about one field stands right under it.
        if (c.marked.length === 1) {
          const beside = await page.locator(`label:has(#estimate-field-${number(c.marked[0])}) + #estimate-error`).count();
          assert.equal(beside, 1, c.name);
        }
      }
    });
  });
});

describe('phone and offline', () => {
  test('no tab scrolls sideways on a 390 x 844 phone or at 360 px', async () => {
    mkdirSync(SHOTS, { recursive: true });
    for (const width of [390, 360]) {
      await withPage(sites.site.url, async (page) => {
        for (const tab of ['sim', 'compare', 'batch', 'estimate']) {
          await page.click(`#tab-${tab}`);
          const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
          assert.ok(overflow <= 0, `${tab} at ${width} px overflows by ${overflow} px`);
          await page.screenshot({ path: join(SHOTS, `${tab}-${width}.png`), fullPage: true });
        }
      }, { viewport: { width, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    }
  });

  test('opened from a file, the page runs the simulator and the batch (on the page itself)', async () => {
    await withPage(`file://${join(WEB, 'site', 'index.html')}`, async (page) => {
      await startAndWait(page);
      assert.equal(await text(page, 'Label30'), '1');
      await page.click('#tab-batch');
      await page.fill('#batch-stays', '5000');
      await page.fill('#batch-seed', '3');
      await page.click('#batch-start');
      await page.waitForFunction(() => document.getElementById('batch-status').textContent.startsWith('完了'));
      const row = await page.locator('#batch-figures tr[data-key="stays"] td').allTextContents();
      assert.equal(row[1], '5000');
    });
  });

  test('once loaded, the site reloads and runs with its server gone', async () => {
    const own = await serve([join(WEB, 'site')]);
    await withPage(own.url, async (page) => {
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await own.close();
      await page.reload();
      await page.waitForSelector('body[data-ready="yes"]');
      await startAndWait(page);
      assert.equal(await text(page, 'Label30'), '1');
    });
  });
});
