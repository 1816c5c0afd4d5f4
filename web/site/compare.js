// 設定比較: the exact figures of one stay for all 36 pairs of settings, to
// be narrowed to one main or one sub setting and sorted by any column.
import { $, cell, fixed } from './dom.js';
import { callJson, estimateFields } from './wasm.js';

// The sort: a column (-1 for the pairs' own order) and its direction.
const sort = { column: -1, descending: true };

function headerCell(text, column) {
  const th = document.createElement('th');
  th.scope = 'col';
  if (column < 0) {
    th.textContent = text;
    return th;
  }
  const button = Object.assign(document.createElement('button'), { type: 'button', textContent: text });
  button.addEventListener('click', () => {
    sort.descending = sort.column === column ? !sort.descending : true;
    sort.column = column;
    drawComparison();
  });
  th.append(button);
  if (sort.column === column) th.setAttribute('aria-sort', sort.descending ? 'descending' : 'ascending');
  return th;
}

function drawComparison() {
  const table = callJson('zq_exact_table', Number($('compare-rule').value));
  const main = Number($('compare-main').value);
  const sub = Number($('compare-sub').value);
  const rows = table.rows.filter((r) => (main === 0 || r.main === main) && (sub === 0 || r.sub === sub));
  if (sort.column >= 0) {
    const sign = sort.descending ? -1 : 1;
    rows.sort((a, b) => sign * ((a.values[sort.column] ?? -Infinity) - (b.values[sort.column] ?? -Infinity)));
  }
  const head = $('compare-table').tHead.rows[0];
  head.replaceChildren(headerCell('メイン', -1), headerCell('サブ', -1),
    ...table.columns.map((c, i) => headerCell(c.label, i)));
  $('compare-table').tBodies[0].replaceChildren(...rows.map((r) => {
    const tr = document.createElement('tr');
    const pair = [cell(`設定${r.main}`), cell(`設定${r.sub}`)];
    for (const th of pair) th.className = 'label';
    tr.replaceChildren(...pair, ...r.values.map((v, i) => cell(fixed(v, table.columns[i].decimals))));
    return tr;
  }));
  $('compare-count').textContent = `${rows.length} 通りを表示`;
  // The sub setting's column stays in view beside the main setting's.
  const first = head.cells[0].getBoundingClientRect().width;
  $('compare-table').style.setProperty('--first-column', `${first}px`);
}

export function wire() {
  const { settings } = estimateFields();
  for (const id of ['compare-main', 'compare-sub']) {
    $(id).replaceChildren(new Option('すべて', '0'), ...settings.map((name, i) => new Option(name, String(i + 1))));
    $(id).addEventListener('change', drawComparison);
  }
  $('compare-rule').addEventListener('change', drawComparison);
}

export const show = drawComparison;
