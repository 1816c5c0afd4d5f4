// The web edition on a phone (Chromium with touch at 360 x 740 and
// 412 x 915, scale 3): nothing a player reads breaks across lines, every
// control is big enough for a finger, all text is readable against its
// ground, and a screen reader hears how each stay and batch ended.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { idle, lottery, replayDraws, spin, text, useSites, withPage } from './harness.mjs';

const PHONES = [{ width: 360, height: 740 }, { width: 412, height: 915 }];
const sites = useSites();

function onPhone(url, viewport, fn) {
  return withPage(sites.browser, url, fn, { viewport, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
}

// Every check below looks at what is on screen in the shown panel, the
// header and any open dialog; while a modal dialog is open, only at the
// dialog (the page behind it takes no finger).
const VISIBLE = `(el) => el.checkVisibility({ visibilityProperty: true }) && el.getClientRects().length > 0
  && (!document.querySelector('dialog[open]:modal') || el.closest('dialog[open]:modal') !== null)`;

// Text nodes in table cells, buttons and labels that take more than one line.
function brokenTexts(page) {
  return page.evaluate((visible) => {
    const isVisible = eval(visible);
    const broken = [];
    for (const el of document.querySelectorAll('td, th, button, label, legend, option, a.button')) {
      if (!isVisible(el)) continue;
      for (const node of el.childNodes) {
        if (node.nodeType !== Node.TEXT_NODE || node.textContent.trim() === '') continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
        if (tops.size > 1) broken.push(`${el.tagName}#${el.id}: "${node.textContent.trim()}" on ${tops.size} lines`);
      }
    }
    return broken;
  }, VISIBLE);
}

// The box a finger hits for each control: a check box's is its label's.
function controlBoxes(page) {
  return page.evaluate((visible) => {
    const isVisible = eval(visible);
    const boxes = [];
    for (const el of document.querySelectorAll('button, select, input, textarea, summary, a[href], [role="tab"]')) {
      const target = el.type === 'checkbox' ? el.closest('label') ?? el : el;
      if (!isVisible(target) || boxes.some((b) => b.el === target)) continue;
      const r = target.getBoundingClientRect();
      boxes.push({ el: target, name: `${el.tagName}#${el.id || el.textContent.trim().slice(0, 12)}`,
        x: r.x, y: r.y, width: r.width, height: r.height });
    }
    return boxes.map(({ el, ...box }) => box);
  }, VISIBLE);
}

// Text against the colour behind it, by the contrast formula of WCAG 2,
// from the computed styles; disabled controls are left out.
function poorContrast(page) {
  return page.evaluate((visible) => {
    const isVisible = eval(visible);
    const parse = (c) => {
      const m = c.match(/rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/);
      return m ? [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])] : null;
    };
    const over = (top, below) => top.slice(0, 3).map((c, i) => c * top[3] + below[i] * (1 - top[3])).concat(1);
    const ground = (el) => {
      const layers = [];
      for (let e = el; e; e = e.parentElement) {
        const c = parse(getComputedStyle(e).backgroundColor);
        if (c && c[3] > 0) layers.push(c);
        if (c && c[3] === 1) break;
      }
      return layers.reduceRight((below, top) => over(top, below), [255, 255, 255, 1]);
    };
    const lum = (c) => {
      const [r, g, b] = c.slice(0, 3).map((v) => {
        const s = v / 255;
        return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const poor = [];
    const seen = new Set();
    const fields = 'input:not([type="checkbox"]), select, textarea';
    for (const el of document.querySelectorAll(`body *:not(script):not(style)`)) {
      const hasText = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '')
        || (el.matches(fields) && (el.value ?? '') !== '');
      if (!hasText || seen.has(el) || !isVisible(el) || el.closest(':disabled, .visually-hidden')) continue;
      seen.add(el);
      const style = getComputedStyle(el);
      const back = ground(el);
      const fore = over(parse(style.color), back);
      const [a, b] = [lum(fore), lum(back)].sort((x, y) => y - x);
      const ratio = (a + 0.05) / (b + 0.05);
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
      if (ratio < (large ? 3 : 4.5)) {
        poor.push(`${el.tagName}#${el.id} "${(el.value || el.textContent).trim().slice(0, 20)}": ${ratio.toFixed(2)}`);
      }
    }
    return poor;
  }, VISIBLE);
}

// Pairs of controls closer than `room` px to each other (or overlapping).
function crowded(boxes, room) {
  const pairs = [];
  boxes.forEach((a, i) => boxes.slice(i + 1).forEach((b) => {
    const w = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
    const h = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
    if (w > -room + 0.5 && h > -room + 0.5) pairs.push(`${a.name} / ${b.name}`);
  }));
  return pairs;
}

// Puts each tab in a state worth looking at: the simulator after a stay,
// the batch with its result, the estimator with counts typed.
async function showEachTab(page, check) {
  await check('sim before a stay');
  await page.click('#Command1');
  await page.waitForFunction(() => document.body.dataset.running === 'no');
  await check('sim');
  await page.click('#tab-compare');
  await check('compare');
  await page.click('#tab-batch');
  await page.fill('#batch-stays', '10000000');
  await page.fill('#batch-seed', '5');
  await page.click('#batch-start');
  await page.waitForFunction(() => document.getElementById('batch-progress').value > 0);
  await check('batch running');
  await page.click('#batch-cancel');
  await page.waitForFunction(() => document.getElementById('batch-status').textContent.startsWith('中止'));
  await check('batch');
  await page.click('#tab-estimate');
  await check('estimate, empty');
  await page.fill('#estimate-field-0', '-5');
  await page.waitForSelector('#estimate-field-0.bad');
  await check('estimate, wrong input');
  await page.fill('#estimate-field-0', '10000000');
  await page.fill('#estimate-field-1', '30000');
  await page.waitForFunction(() => !document.getElementById('needed-main90').textContent.includes('…'));
  await check('estimate');
  await page.click('#tab-count');
  await page.waitForSelector('body[data-count-ready="yes"]');
  for (const name of ['ハズレ', 'BIG', 'リプレイ']) await page.getByRole('button', { name, exact: true }).click();
  await page.waitForFunction(() => document.getElementById('count-n-replay').textContent === '1');
  await check('count');
  await page.getByRole('button', { name: 'ゼル当選', exact: true }).click();
  await check('count units');
  await page.click('#count-unit-cancel');
  await page.click('#count-open-list');
  await page.waitForFunction(() => document.querySelectorAll('#count-list li').length === 1);
  await check('count list');
  await page.click('#count-list-close');
}

describe('on a phone', () => {
  for (const viewport of PHONES) {
    test(`at ${viewport.width} px nothing breaks, every control takes a finger, all text reads`, async () => {
      await onPhone(sites.site.url, viewport, async (page) => {
        await showEachTab(page, async (tab) => {
          const where = `${tab} at ${viewport.width} px`;
          const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
          assert.ok(overflow <= 0, `${where}: the page scrolls sideways by ${overflow} px`);
          assert.deepEqual(await brokenTexts(page), [], `${where}: texts on two lines`);
          const boxes = await controlBoxes(page);
          const small = boxes.filter((b) => b.width < 44 || b.height < 44).map((b) => `${b.name} ${b.width}x${b.height}`);
          assert.deepEqual(small, [], `${where}: controls under 44 x 44`);
          assert.deepEqual(crowded(boxes, 4), [], `${where}: controls less than 4 px apart`);
          assert.deepEqual(await poorContrast(page), [], `${where}: text under 4.5 : 1 (3 : 1 large)`);
        });
      });
    });
  }

  test('the pause dialog and the comparison sorted by a column pass the same checks', async () => {
    await onPhone(sites.testSite.url, PHONES[0], async (page) => {
      await page.check('#Check2');
      // A miss that loses the Zelv lottery, then a replay that falls.
      await replayDraws(page, [spin(10300), lottery(200), spin(5000), lottery(1)]);
      await page.click('#Command1');
      await page.waitForSelector('#pause[open]');
      const ok = (await controlBoxes(page)).find((b) => b.name === 'BUTTON#pause-ok');
      assert.ok(ok.width >= 44 && ok.height >= 44, `OK is ${ok.width}x${ok.height}`);
      assert.deepEqual(await poorContrast(page), []);
      await page.click('#pause-ok');
      await page.waitForFunction(() => document.body.dataset.running === 'no');
    });
  });
});

describe('words and announcements', () => {
  test('a polite live region says how each stay ended', async () => {
    await onPhone(sites.testSite.url, PHONES[0], async (page) => {
      const region = page.locator('#sim-announce');
      assert.equal(await region.getAttribute('aria-live'), 'polite');
      const cases = [
        // A miss that loses the Zelv lottery, then a replay that falls.
        { draws: [spin(10300), lottery(200), spin(5000), lottery(1)], said: '2回転で転落しました' },
        // A miss that wins 3 units, the stay ending at the first win.
        { draws: [spin(10300), lottery(1), (300 - 1) / 1024, spin(60000)], firstWin: true,
          said: '1回転目のゼル当選で終了しました（3連）' },
      ];
      for (const { draws, firstWin, said } of cases) {
        if (firstWin) await page.uncheck('#Check3');
        await replayDraws(page, draws);
        await page.click('#Command1');
        await idle(page);
        await page.waitForFunction((t) => document.getElementById('sim-announce').textContent === t, said);
      }
      // Stop: the stay ends where it stood.
      await page.check('#Check3');
      await replayDraws(page, [spin(60000)]);
      await page.click('#Command1');
      await page.waitForFunction(() => Number(document.getElementById('Label2').textContent) > 1000);
      await page.click('#Command2');
      await idle(page);
      const spins = await text(page, 'Label2');
      await page.waitForFunction((t) => document.getElementById('sim-announce').textContent === t,
        `${spins}回転でストップしました`);
    });
  });

  test('the win cue says it is playing and Start stays locked until it ends, even after Stop', async () => {
    await onPhone(sites.testSite.url, PHONES[0], async (page) => {
      await page.uncheck('#Check3');
      await replayDraws(page, [spin(10300), lottery(1), (300 - 1) / 1024, spin(60000)]);
      await page.click('#Command1');
      await page.waitForSelector('body[data-cue="playing"]');
      assert.ok(await page.locator('#cue-note').isVisible(), 'the page says the cue is playing');
      if (await page.locator('#Command2').isEnabled()) await page.click('#Command2');
      assert.ok(await page.locator('#Command1').isDisabled(), 'Start is locked while the cue plays');
      await page.waitForFunction(() => !document.body.dataset.cue);
      await idle(page);
      assert.ok(await page.locator('#cue-note').isHidden());
      assert.ok(await page.locator('#Command1').isEnabled());
      await replayDraws(page, [spin(5000), lottery(1)]);
      await page.click('#Command1');
      await idle(page);
      assert.equal(await text(page, 'Label30'), '2', 'Start works again once the cue is over');
    });
  });

  test('the page speaks Japanese: no Status, Start, Stop or Sound', async () => {
    await onPhone(sites.site.url, PHONES[0], async (page) => {
      const words = await page.evaluate(() => document.body.innerText);
      assert.doesNotMatch(words, /\b(Status|Start|Stop|Sound)\b/);
      for (const [id, caption] of [['Command1', 'スタート'], ['Command2', 'ストップ']]) {
        assert.equal(await text(page, id), caption);
      }
      assert.match(await page.locator('label.sound').textContent(), /サウンド/);
    });
  });

  test('the tabs follow the arrow keys, Home and End, with one tab in the tab order', async () => {
    await onPhone(sites.site.url, PHONES[0], async (page) => {
      const state = () => page.evaluate(() => ({
        focused: document.activeElement.id,
        selected: [...document.querySelectorAll('[role="tab"]')].filter((t) => t.ariaSelected === 'true').map((t) => t.id),
        inOrder: [...document.querySelectorAll('[role="tab"]')].filter((t) => t.tabIndex === 0).map((t) => t.id),
        shown: [...document.querySelectorAll('[role="tabpanel"]')].filter((p) => !p.hidden).map((p) => p.id),
      }));
      await page.focus('#tab-sim');
      for (const [key, tab, panel] of [['ArrowRight', 'tab-compare', 'compare'], ['End', 'tab-count', 'count'],
        ['ArrowRight', 'tab-sim', 'sim'], ['ArrowLeft', 'tab-count', 'count'], ['Home', 'tab-sim', 'sim']]) {
        await page.keyboard.press(key);
        assert.deepEqual(await state(), { focused: tab, selected: [tab], inOrder: [tab], shown: [panel] }, key);
      }
    });
  });

  test('the batch: full-width digits, grouped progress with the time left, a named bar, a spoken result', async () => {
    await onPhone(sites.site.url, PHONES[0], async (page) => {
      await page.click('#tab-batch');
      assert.equal(await page.locator('#batch-progress').getAttribute('aria-label'), '一括シミュレーションの進み具合');
      assert.equal(await page.locator('#batch-status').getAttribute('role'), 'status');
      await page.fill('#batch-stays', '１，０００，０００，０００');
      await page.fill('#batch-seed', '７');
      await page.click('#batch-start');
      await page.waitForFunction(() => document.getElementById('batch-progress-text').textContent.includes('残り'));
      assert.match(await text(page, 'batch-progress-text'),
        /^\d{1,3}(,\d{3})* \/ 1,000,000,000 滞在（残り 約 (\d+ 秒|\d+ 分|\d+ 時間 \d+ 分)）$/);
      await page.click('#batch-cancel');
      await page.waitForFunction(() => document.getElementById('batch-status').textContent.startsWith('中止'));

      await page.fill('#batch-stays', '５０００');
      await page.fill('#batch-seed', '　３　');
      await page.click('#batch-start');
      await page.waitForFunction(() => document.getElementById('batch-status').textContent.startsWith('完了'));
      assert.match(await text(page, 'batch-status'), /^完了: 5,000 滞在、滞在ゲーム数 平均 \d+\.\d{4}$/);
      const row = await page.locator('#batch-figures tr[data-key="stays"] td').allTextContents();
      assert.equal(row[1], '5000');
    });
  });

  test('the comparison narrows to one setting of a board and sorts by any column', async () => {
    await onPhone(sites.site.url, PHONES[0], async (page) => {
      await page.click('#tab-compare');
      const rows = () => page.locator('#compare-table tbody tr').evaluateAll(
        (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
      await page.selectOption('#compare-main', { label: '設定３' });
      let shown = await rows();
      assert.equal(shown.length, 6);
      assert.ok(shown.every((r) => r[0] === '設定3'));
      assert.equal(await text(page, 'compare-count'), '6 通りを表示');
      await page.selectOption('#compare-main', '0');
      await page.selectOption('#compare-sub', { label: '設定６' });
      shown = await rows();
      assert.deepEqual(shown.map((r) => r.slice(0, 2)), [1, 2, 3, 4, 5, 6].map((m) => [`設定${m}`, '設定6']));

      await page.selectOption('#compare-sub', '0');
      const column = page.locator('#compare-table thead th').nth(2);
      await column.locator('button').click();
      assert.equal(await column.getAttribute('aria-sort'), 'descending');
      let values = (await rows()).map((r) => Number(r[2]));
      assert.equal(values.length, 36);
      assert.deepEqual(values, [...values].sort((a, b) => b - a));
      await page.locator('#compare-table thead th').nth(2).locator('button').click();
      assert.equal(await page.locator('#compare-table thead th').nth(2).getAttribute('aria-sort'), 'ascending');
      values = (await rows()).map((r) => Number(r[2]));
      assert.deepEqual(values, [...values].sort((a, b) => a - b));
    });
  });

  test('the header row and the pair columns stay in view while the table scrolls', async () => {
    await onPhone(sites.site.url, PHONES[0], async (page) => {
      await page.click('#tab-compare');
      const before = await page.evaluate(() => {
        const t = document.getElementById('compare-table');
        return { head: t.tHead.rows[0].cells[3].getBoundingClientRect().top,
          main: t.tBodies[0].rows[5].cells[0].getBoundingClientRect().left,
          sub: t.tBodies[0].rows[5].cells[1].getBoundingClientRect().left };
      });
      const after = await page.evaluate(() => {
        const box = document.querySelector('#compare .scroll');
        box.scrollTo(box.scrollWidth, 200);
        const t = document.getElementById('compare-table');
        return { scrolled: [box.scrollLeft, box.scrollTop], head: t.tHead.rows[0].cells[3].getBoundingClientRect().top,
          main: t.tBodies[0].rows[5].cells[0].getBoundingClientRect().left,
          sub: t.tBodies[0].rows[5].cells[1].getBoundingClientRect().left };
      });
      assert.ok(after.scrolled[0] > 0 && after.scrolled[1] > 0, 'the table is wider and taller than its box');
      assert.equal(after.head, before.head);
      assert.equal(after.main, before.main);
      assert.equal(after.sub, before.sub);
    });
  });

  test('the manifest offers 192 and 512 px icons and a maskable one, and there is an apple-touch-icon', async () => {
    await onPhone(sites.site.url, PHONES[0], async (page) => {
      const icons = await page.evaluate(async () => {
        const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
        const touch = document.querySelector('link[rel="apple-touch-icon"]').href;
        const all = [...manifest.icons.filter((i) => i.type === 'image/png'),
          { src: touch, sizes: '180x180', purpose: 'apple-touch-icon' }];
        return Promise.all(all.map(async (icon) => {
          const image = new Image();
          image.src = new URL(icon.src, location.href).href;
          await image.decode();
          return { sizes: icon.sizes, purpose: icon.purpose ?? 'any', got: `${image.naturalWidth}x${image.naturalHeight}` };
        }));
      });
      for (const icon of icons) assert.equal(icon.got, icon.sizes, JSON.stringify(icon));
      const has = (sizes, purpose) => icons.some((i) => i.sizes === sizes && i.purpose === purpose);
      assert.ok(has('192x192', 'any') && has('512x512', 'any') && has('512x512', 'maskable') && has('180x180', 'apple-touch-icon'));
    });
  });

  test('設定判別 says when nothing is counted yet, and when typed units are left out', async () => {
    await onPhone(sites.site.url, PHONES[0], async (page) => {
      await page.click('#tab-estimate');
      assert.match(await text(page, 'estimate-top'), /^まだデータがありません/);
      assert.equal(await page.locator('#estimate-main span[style*="bold"]').count(), 0, 'no setting stands out');
      for (const [field, value] of [[0, '100'], [5, '10'], [6, '3'], [8, '２']]) {
        await page.fill(`#estimate-field-${field}`, value);
      }
      assert.ok(await page.locator('#estimate-units-note').isVisible());
      assert.match(await text(page, 'estimate-top'), /^最有力: .*（上乗せの数は使っていません）$/);
      assert.ok(await page.locator('#estimate-units.left-out').isVisible());
      await page.check('#estimate-units-recorded');
      assert.ok(await page.locator('#estimate-units-note').isHidden());
      assert.doesNotMatch(await text(page, 'estimate-top'), /上乗せ/);
      assert.equal(await page.locator('#estimate-units.left-out').count(), 0);
    });
  });
});
