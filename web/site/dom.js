// Small helpers the tabs share for building and reading the page.

export const $ = (id) => document.getElementById(id);

// Gives a list its items once (the items never change after that).
export function fillSelect(select, items) {
  if (select.options.length === items.length) return;
  select.replaceChildren(...items.map((text, i) => new Option(text, String(i))));
}

// A figure with a fixed number of decimals, or a dash for none.
export function fixed(x, digits) {
  return x === null ? '—' : x.toFixed(digits);
}

export function cell(text, className) {
  return Object.assign(document.createElement('td'), { textContent: text, className: className ?? '' });
}
