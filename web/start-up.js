// Why the page cannot start, in words that fit the case. index.html shows its notice until a script in
// the page hides it, so that a page whose scripts are all forbidden still says why; once the modules
// run, this one says which case it is when the engine cannot be had: a folder opened from disk, a frame
// kept apart from the page's own site, or a Content-Security-Policy that forbids scripts within the
// page, WebAssembly or the engine's worker.
import {control} from './controls.js';
import {withFullStop} from './error-box.js';

const notice = control('CannotStart');
// For index.html's script, which shows the notice if the modules never ran.
notice.dataset.running = '';

// A policy's refusals come as events, some after the refused call has already failed.
let forbidden = false;
let failure = null;

function show() {
  const shown = forbidden
    ? 'policy'
    : location.protocol === 'file:'
      ? 'folder'
      : self.origin === 'null'
        ? 'frame'
        : 'engine';
  for (const part of notice.querySelectorAll('[data-case]')) part.hidden = part.dataset.case !== shown;
  const address = notice.querySelector(`[data-case="${shown}"] .address`);
  if (address) {
    if (shown === 'frame') address.href = location.href;
    address.firstElementChild.textContent = readable(address.href);
  }
  const reasonLine = notice.querySelector('.reason-line');
  reasonLine.querySelector('.reason').textContent = failure ?? '';
  reasonLine.hidden = !failure;
  notice.hidden = false;
  for (const listener of listeners.splice(0)) listener();
}

const listeners = [];
// LISTENER is called once, when the page is found unable to start, or at once if it already is.
export function whenCannotStart(listener) {
  if (notice.hidden) listeners.push(listener);
  else listener();
}

// An address as a person reads it: a space as a space and a comma as a comma, not %20 and %2C.
function readable(address) {
  try {
    return decodeURIComponent(address);
  } catch {
    return address;
  }
}

function refused() {
  forbidden = true;
  show();
}

// Only a notice already shown takes its words from an event: a script refused may be another's (an
// extension's, say) in a page that works.
document.addEventListener('securitypolicyviolation', (event) => {
  // Styles refused leave a page that works; scripts, workers and WebAssembly refused leave none.
  if (!/^(?:script-src|worker-src|child-src)/.test(event.effectiveDirective)) return;
  forbidden = true;
  if (!notice.hidden) show();
});
// index.html's script did not run: the page's own scripts are forbidden, and the notice it would have
// hidden stands; it gets the words of the policy whatever else happens.
if (!('inline' in notice.dataset)) refused();
else {
  try {
    // The smallest module there is: a policy without 'wasm-unsafe-eval' refuses even this.
    new WebAssembly.Module(new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]));
  } catch (error) {
    if (typeof WebAssembly !== 'undefined' && error instanceof WebAssembly.CompileError) refused();
  }
}

// The engine could not be loaded; REASON is what the browser said.
export function cannotStart(reason) {
  failure = withFullStop(reason);
  show();
}
