// Joins the page's modules into one classic script for a page opened from a
// file, where browsers load no module scripts:
//   node bundle_page.mjs SITE_SOURCE_DIR/main.js OUTPUT.js
// Each module becomes a function run once, in the order a browser would run
// them (imports first); its imports are read from the modules run before it.
// The modules keep to what this needs: named imports from './x.js' and
// `export` before a function, class or const declaration (an exported
// binding never changes, so a copy of it is as good as the live one).
import { readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';

const IMPORT = /^import\s+(?:\{([^}]*)\}|\*\s+as\s+(\w+))\s+from\s+'\.\/([\w.-]+\.js)';\s*$/gm;
const EXPORT = /^export\s+(?:async\s+function\*?|function\*?|class|const)\s+([\w$]+)/gm;
const EXPORT_LINE = /^export\s+(?:async\s+function\*?|function\*?|class|const)\s+[\w$]+/;

function fail(file, message) {
  console.error(`bundle_page: ${file}: ${message}`);
  process.exit(1);
}

const [entry, output] = process.argv.slice(2);
if (!entry || !output) fail('-', 'usage: node bundle_page.mjs ENTRY.js OUTPUT.js');
const dir = dirname(entry);
const order = [];  // module file names, imports first
const visiting = new Set();

function visit(name, from) {
  if (order.includes(name)) return;
  if (visiting.has(name)) fail(from, `imports ${name} in a circle`);
  visiting.add(name);
  let source;
  try {
    source = readFileSync(join(dir, name), 'utf8');
  } catch (e) {
    fail(from, `cannot read ${name}: ${e.message}`);
  }
  for (const m of source.matchAll(IMPORT)) visit(m[3], name);
  visiting.delete(name);
  order.push(name);
}

const id = (name) => `module_${name.replace(/\W/g, '_')}`;

function convert(name) {
  let source = readFileSync(join(dir, name), 'utf8');
  const exported = [...source.matchAll(EXPORT)].map((m) => m[1]);
  source = source.replace(IMPORT, (_, names, star, from) => (star
    ? `const ${star} = ${id(from)};`
    : `const {${names.replace(/(\w+)\s+as\s+(\w+)/g, '$1: $2')}} = ${id(from)};`));
  const other = source.split('\n').find((line) => /^\s*export\b/.test(line) && !line.match(EXPORT_LINE));
  if (other) fail(name, `cannot bundle: ${other.trim()}`);
  source = source.replace(/^export\s+/gm, '');
  const left = source.match(/^\s*import\b.*$/m);
  if (left) fail(name, `cannot bundle: ${left[0].trim()}`);
  return `const ${id(name)} = (() => {\n${source}\nreturn { ${exported.join(', ')} };\n})();\n`;
}

visit(basename(entry), '-');
const text = `// Made from ${order.join(', ')} when the site was built; edit those instead.\n`
  + `'use strict';\n(() => {\n${order.map(convert).join('\n')}})();\n`;
writeFileSync(output, text);
