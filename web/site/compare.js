// 設定比較: the exact figures of one stay for all 36 pairs of settings.
import { $, cell, fixed } from './dom.js';
import { callJson } from './wasm.js';

function drawComparison() {
  const table = callJson('zq_exact_table', Number($('compare-rule').value));
  const head = $('compare-table').tHead.rows[0];
  head.replaceChildren(...['メイン', 'サブ', ...table.columns.map((c) => c.label)]
    .map((t) => Object.assign(document.createElement('th'), { textContent: t })));
  $('compare-table').tBodies[0].replaceChildren(...table.rows.map((r) => {
    const tr = document.createElement('tr');
    tr.replaceChildren(cell(`設定${r.main}`), cell(`設定${r.sub}`),
      ...r.values.map((v, i) => cell(fixed(v, table.columns[i].decimals))));
    return tr;
  }));
}

export function wire() {
  $('compare-rule').addEventListener('change', drawComparison);
}

export const show = drawComparison;
