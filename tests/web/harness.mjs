// What the browser test files share: the browser and the two sites (the
// site, and the same site with the module's test build, whose draws the
// tests choose), a fresh page per test, and the ways to drive the simulator.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import { launch, openSite } from './browser.mjs';
import { serve } from './server.mjs';

export const ROOT = resolve(import.meta.dirname, '../..');
export const WEB = process.env.ZQ_WEB_BUILD ?? join(ROOT, 'build/web');

// Starts the browser and the sites before the file's tests and ends them
// after; the object's browser, site and testSite are set from then on.
export function useSites() {
  const sites = {};
  before(async () => {
    sites.browser = await launch();
    sites.site = await serve([join(WEB, 'site')]);
    sites.testSite = await serve([join(WEB, 'test'), join(WEB, 'site')]);
  });
  after(async () => {
    await sites.browser?.close();
    await sites.site?.close();
    await sites.testSite?.close();
  });
  return sites;
}

// A fresh context (no cache, no service worker) per test; the page must log
// no error.
export async function withPage(browser, url, fn, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  try {
    const { page, errors } = await openSite(context, url);
    await fn(page, context);
    assert.deepEqual(errors, [], 'the page logged errors');
  } finally {
    await context.close();
  }
}

export const text = (page, id) => page.locator(`#${id}`).textContent();
export const idle = (page) => page.waitForFunction(() => document.body.dataset.running === 'no');

// Every draw from now on, in order; the last is repeated for ever.
export function replayDraws(page, draws) {
  return page.evaluate((values) => {
    const p = zq._malloc(4 * values.length);
    zq.HEAPF32.set(values, p >> 2);
    zq._zq_test_replay_draws(p, values.length);
    zq._free(p);
  }, draws);
}

// A draw u that gives the spin value r: floor(65536 u + 1) = r.
export const spin = (r) => (r - 1) / 65536;
export const lottery = (d) => (d - 1) / 256;
