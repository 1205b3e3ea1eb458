// The view in the page's address, so that a link shows what the page shows: read once at start-up,
// written after each drawing that stands.
import {axisButtons, parameters} from './controls.js';

// A link's view goes into the boxes as if typed; what it lacks or names wrongly keeps its default. A
// name given twice counts as last given, as the renderer's options do; blanks around the axis's name
// do not count. True when it named anything, so that the view is drawn once the engine is ready.
export function openLink() {
  const link = new URLSearchParams(location.search);
  const last = (name) => {
    const all = link.getAll(name);
    return all.length ? all[all.length - 1] : null;
  };
  let named = false;
  for (const [name, {edit}] of Object.entries(parameters)) {
    const text = last(name);
    if (text === null) continue;
    edit.value = text;
    named = true;
  }
  const axisName = (last('axis') || '').trim().toLowerCase();
  const axis = Object.prototype.hasOwnProperty.call(axisButtons, axisName) ? axisButtons[axisName] : null;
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
