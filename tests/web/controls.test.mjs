// The page against the window's inventory of controls: every control the
// inventory says the page shows has its element (its id or data-ctl) in the
// simulator, and every control the simulator names is in the inventory.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { useSites, withPage } from './harness.mjs';

const sites = useSites();

describe('control inventory', () => {
  test('the simulator shows exactly the inventory\'s controls for the page', async () => {
    await withPage(sites.browser, sites.site.url, async (page) => {
      const found = await page.evaluate(() => {
        const controls = JSON.parse(zq.UTF8ToString(zq._zq_sim_controls()));
        const sim = document.getElementById('sim');
        const missing = controls
          .filter((c) => !sim.querySelector(`#${c.name}, [data-ctl="${c.name}"]`))
          .map((c) => c.name);
        const names = new Set(controls.map((c) => c.name));
        const named = [...sim.querySelectorAll('[data-ctl], [id]')]
          .flatMap((el) => [el.dataset.ctl, el.id])
          .filter((n) => n && /^(Label|Text|Combo|Check|Command|Shape|Frame)\d+$/.test(n));
        const unknown = [...new Set(named)].filter((n) => !names.has(n));
        return { count: controls.length, missing, unknown };
      });
      assert.ok(found.count > 50, `only ${found.count} controls`);
      assert.deepEqual(found.missing, [], 'controls the page lacks');
      assert.deepEqual(found.unknown, [], 'elements the inventory does not know');
    });
  });
});
