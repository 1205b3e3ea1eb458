// The view in the page's address, so that a link shows what the page shows: read once at start-up,
// written after each drawing that stands.
import {axisButtons, parameters} from './controls.js';

// A link's view goes into the boxes as if typed; what it lacks or names wrongly keeps its default.
// True when it named anything, so that the view is drawn once the engine is ready.
export function openLink() {
  const link = new URLSearchParams(location.search);
  let named = false;
  for (const [name, {edit}] of Object.entries(parameters)) {
    if (!link.has(name)) continue;
    edit.value = link.get(name);
    named = true;
  }
  const axis = axisButtons[(link.get('axis') || '').toLowerCase()];
  if (axis) {
    axis.checked = true;
    named = true;
  }
  return named;
}

export function showView(view) {
  const address = new URL(location.href);
  address.search = new URLSearchParams(view).toString();
  try {
    history.replaceState(history.state, '', address);
  } catch {
    // A page opened from disk may keep its address; the view then has no link, and nothing else is lost.
  }
}
