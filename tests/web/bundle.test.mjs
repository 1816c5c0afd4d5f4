// web/bundle_page.mjs: the page's modules joined into one classic script
// for a page opened from a file, running as the modules would, and refusing
// what it cannot join faithfully.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runInNewContext } from 'node:vm';
import { ROOT } from './harness.mjs';

function bundle(files) {
  const dir = mkdtempSync(join(tmpdir(), 'zq-bundle-'));
  for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, name), text);
  const run = spawnSync(process.execPath, [join(ROOT, 'web/bundle_page.mjs'), join(dir, 'main.js'), join(dir, 'out.js')],
    { encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr, out: run.status === 0 ? readFileSync(join(dir, 'out.js'), 'utf8') : '' };
}

test('imports run first, once, and named, renamed and namespace imports see the exports', () => {
  const { status, out } = bundle({
    'log.js': "export const seen = [];\nexport function note(x) { seen.push(x); }\n",
    'a.js': "import { note } from './log.js';\nnote('a');\nexport const $ = (x) => x * 2;\n"
      + 'export async function later() { return 1; }\nexport class Box {}\n',
    'b.js': "import { note as write } from './log.js';\nimport { $ } from './a.js';\nwrite('b');\n"
      + 'export const twice = $(21);\n',
    'main.js': "import * as a from './a.js';\nimport { twice } from './b.js';\nimport { seen, note } from './log.js';\n"
      + "note('main');\nresult.push(...seen, twice, typeof a.later, typeof a.Box);\n",
  });
  assert.equal(status, 0);
  const result = [];
  runInNewContext(out, { result });
  assert.deepEqual(result, ['a', 'b', 'main', 42, 'function', 'function']);
});

test('what cannot be joined faithfully stops the build, naming the module', () => {
  for (const [files, said] of [
    [{ 'main.js': 'export let count = 0;\n' }, /main\.js: cannot bundle: export let count/],
    [{ 'main.js': 'const x = 1;\nexport default x;\n' }, /cannot bundle: export default/],
    [{ 'main.js': 'const x = 1;\nexport { x };\n' }, /cannot bundle: export \{ x \}/],
    [{ 'main.js': "import x from './a.js';\n", 'a.js': '' }, /cannot bundle: import x from/],
    [{ 'main.js': "import { y } from './a.js';\n", 'a.js': "import { z } from './main.js';\nexport const y = 1;\n" },
      /imports main\.js in a circle/],
    [{ 'main.js': "import { y } from './gone.js';\n" }, /cannot read gone\.js/],
  ]) {
    const { status, stderr } = bundle(files);
    assert.equal(status, 1, said.source);
    assert.match(stderr, said);
  }
});
