// Input to either window waits while a drawing runs, as it waits on the desktop while Start draws:
// clicks, keys and pasted text are held, then given to the controls in their order once the drawing
// has ended. A held click on Start begins the next drawing, and what follows it waits again.
export class InputQueue {
  constructor(root, tabOrder, passes = () => false) {
    this.root = root;
    this.tabOrder = tabOrder; // () => the focusable controls in their tab order
    this.passes = passes; // (event) => true for input that takes effect even while held
    this.holding = false;
    this.held = [];
    const hold = (event) => this.hold(event);
    for (const type of [
      'pointerdown',
      'pointerup',
      'mousedown',
      'mouseup',
      'click',
      'dblclick',
      'auxclick',
      'contextmenu',
      'keydown',
      'keypress',
      'keyup',
      'beforeinput',
      'paste',
      'cut',
      'drop',
      'dragstart',
      'touchstart',
      'touchend',
    ])
      root.addEventListener(type, hold, {capture: true, passive: false});
  }

  begin() {
    this.holding = true;
  }

  // Gives the held input out until it is gone or a replayed click has begun another drawing.
  end() {
    this.holding = false;
    while (!this.holding && this.held.length) this.replay(this.held.shift());
  }

  drop() {
    this.holding = false;
    this.held = [];
  }

  hold(event) {
    if (!this.holding || !event.isTrusted || this.passes(event)) return;
    // A touch cancelled would take its click with it, and the click is what is held; only on a slider
    // is the touch itself stopped, as the slider would follow the finger at once.
    if (event.type.startsWith('touch') && !(event.target instanceof HTMLInputElement && event.target.type === 'range'))
      return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.type === 'click') this.held.push({type: 'click', target: event.target});
    else if (event.type === 'keydown')
      this.held.push({
        type: 'key',
        key: event.key,
        shift: event.shiftKey,
        alt: event.altKey,
        control: event.ctrlKey || event.metaKey,
      });
    else if (event.type === 'paste')
      this.held.push({type: 'text', text: event.clipboardData ? event.clipboardData.getData('text') : ''});
  }

  replay(input) {
    if (input.type === 'click') return this.click(input.target);
    const focused = document.activeElement;
    if (input.type === 'text') return insert(focused, input.text);
    const {key, shift, alt, control} = input;
    if (alt || (control && key !== 'Tab')) return;
    if (key === 'Tab') return this.moveFocus(shift ? -1 : 1);
    if ((focused instanceof HTMLButtonElement || focused.localName === 'summary') && (key === 'Enter' || key === ' '))
      return focused.click();
    if (focused instanceof HTMLInputElement && focused.type === 'radio') return arrowInGroup(focused, key);
    if (focused instanceof HTMLInputElement && focused.type === 'range') return slide(focused, key);
    if (!(focused instanceof HTMLInputElement) || focused.type !== 'text') return;
    if ([...key].length === 1) return insert(focused, key); // one character, not a named key
    editKey(focused, key, shift);
  }

  click(target) {
    const control = target instanceof Element ? target.closest('button, input, label, select, summary') : null;
    if (!control || !control.isConnected || control.closest('[hidden]')) return;
    const input = control instanceof HTMLLabelElement ? control.control : control;
    if (!input || input.disabled) return;
    if (input.localName === 'summary') return input.click(); // opens or closes its section
    input.focus({preventScroll: true});
    // A click in an edit box puts the caret where it falls; held, it goes to the end of the text.
    if (input instanceof HTMLInputElement && input.type === 'text')
      input.setSelectionRange(input.value.length, input.value.length);
    else input.click();
  }

  moveFocus(step) {
    const order = this.tabOrder();
    const at = order.indexOf(document.activeElement);
    const next = order[(at + step + order.length) % order.length] || order[0];
    if (next) next.focus();
    if (next instanceof HTMLInputElement && next.type === 'text') next.select();
  }
}

function insert(field, text) {
  if (!(field instanceof HTMLInputElement) || field.type !== 'text') return;
  field.setRangeText(text.replace(/[\r\n]/g, ''), field.selectionStart, field.selectionEnd, 'end');
}

function editKey(field, key, shift) {
  const start = field.selectionStart,
    end = field.selectionEnd,
    length = field.value.length;
  if (key === 'Backspace' && start === end && start > 0) field.setRangeText('', start - 1, end, 'end');
  else if (key === 'Delete' && start === end && end < length) field.setRangeText('', start, end + 1, 'end');
  else if ((key === 'Backspace' || key === 'Delete') && start !== end) field.setRangeText('', start, end, 'end');
  else if (key === 'ArrowLeft' || key === 'ArrowRight' || key === 'Home' || key === 'End') {
    const to =
      key === 'Home'
        ? 0
        : key === 'End'
          ? length
          : Math.min(length, Math.max(0, (key === 'ArrowLeft' ? start : end) + (key === 'ArrowLeft' ? -1 : 1)));
    field.setSelectionRange(shift ? Math.min(start, to) : to, shift ? Math.max(end, to) : to);
  }
}

function arrowInGroup(radio, key) {
  const step = {ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1}[key];
  if (key === ' ') return radio.click();
  if (!step) return;
  const group = [...document.querySelectorAll(`input[type=radio][name="${radio.name}"]`)];
  const next = group[(group.indexOf(radio) + step + group.length) % group.length];
  next.focus();
  next.click();
}

// A slider's keys: the arrows step by one, Page Up and Page Down by ten, Home and End to either end.
export function slide(slider, key) {
  const value = Number(slider.value),
    step = {ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: 10, PageDown: -10}[key];
  const to = key === 'Home' ? slider.min : key === 'End' ? slider.max : step ? String(value + step) : null;
  if (to === null) return;
  slider.value = to;
  if (Number(slider.value) !== value) slider.dispatchEvent(new Event('input', {bubbles: true}));
}
