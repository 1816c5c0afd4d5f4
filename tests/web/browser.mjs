// The system's Chromium, headless, driven by playwright-core (which brings no
// browser of its own).
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.ZQ_CHROMIUM ?? '/usr/bin/chromium';

// Flags for a machine with no network beyond loopback and no sandbox as root.
const ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required'];

export function launch() {
  return chromium.launch({ executablePath: CHROMIUM, args: ARGS, headless: true });
}

// Opens the page and waits until the module is loaded; every console error
// and uncaught exception is collected in `errors`.
export async function openSite(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForSelector('body[data-ready="yes"]');
  return { page, errors };
}
