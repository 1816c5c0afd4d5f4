// The tab strip, in the usual pattern: one tab in the page's tab order,
// the arrow keys (and Home, End) move between tabs and show the one they
// reach. Each tab's panel is shown only while its tab is selected.
import { $ } from './dom.js';

const tabs = () => [...document.querySelectorAll('[role="tab"]')];

// onShow: {panel id: function called each time that panel is shown}
export function wireTabs(onShow) {
  const select = (tab, focus) => {
    for (const t of tabs()) {
      const selected = t === tab;
      t.setAttribute('aria-selected', String(selected));
      t.tabIndex = selected ? 0 : -1;
      $(t.getAttribute('aria-controls')).hidden = !selected;
    }
    if (focus) tab.focus();
    onShow[tab.getAttribute('aria-controls')]?.();
  };
  for (const t of tabs()) {
    t.addEventListener('click', () => select(t, false));
    t.addEventListener('keydown', (e) => {
      const all = tabs();
      const at = all.indexOf(t);
      const to = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: all.length - 1 }[e.key];
      if (to === undefined) return;
      e.preventDefault();
      select(all[(to + all.length) % all.length], true);
    });
  }
  return (id) => select($(id), false);
}
