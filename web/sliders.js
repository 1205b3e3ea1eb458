// The sliders of the Explore section: each writes its value into its edit box as typed and draws what
// Start draws for the boxes' texts then, shown whole. Drawings never queue: while one is drawn, only
// the newest value waits, so that the picture follows the hand and is always the whole drawing of a
// value the slider passed.
import {slide} from './input-queue.js';

// The keys that move a slider; one held down moves it as a drag does, and its value is settled when
// it is let go.
const slidingKeys = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End']);

export class Sliders {
  // parts: [{slider, edit (its box), output}, ...]; draw(): asks for the drawing of the boxes' texts;
  // settled(message): the newest value's drawing is shown, with its message when it failed.
  constructor(parts, {draw, settled}) {
    Object.assign(this, {parts, draw, settled});
    this.drawing = false;
    this.waiting = false;
    this.holds = new Set(); // what holds a slider, the pointer or keys: its value is not settled yet
    this.unsettled = null; // the newest drawing while it is held: {message}
    addEventListener('pointerup', () => this.release('pointer'), true);
    addEventListener('pointercancel', () => this.release('pointer'), true);
    addEventListener('keyup', (event) => this.release(event.key), true);
    // A key let go in another window or tab never comes back up here.
    addEventListener('blur', () => this.release(...this.holds));
    for (const {slider, edit, output} of parts) {
      slider.addEventListener('pointerdown', () => this.holds.add('pointer'));
      slider.addEventListener('input', () => this.moved(slider, edit, output));
      slider.addEventListener('keydown', (event) => {
        if (!slidingKeys.has(event.key) || event.altKey || event.ctrlKey || event.metaKey) return;
        this.holds.add(event.key);
        // Page Up and Page Down step by ten, as the arrow keys step by one (browsers step a tenth of the range).
        if (event.key === 'PageUp' || event.key === 'PageDown') {
          event.preventDefault();
          slide(slider, event.key);
        }
      });
      edit.addEventListener('input', () => this.follow(slider, edit, output));
      fineSteps(this, slider, output);
    }
  }

  get held() {
    return this.holds.size > 0;
  }

  moved(slider, edit, output) {
    edit.value = slider.value;
    output.value = slider.value;
    if (this.drawing) this.waiting = true;
    else this.ask();
  }

  // Start draws the boxes' texts as they are now: a value that waited is not drawn after it.
  dropWaiting() {
    this.waiting = false;
  }

  ask() {
    this.drawing = true;
    this.waiting = false;
    this.draw();
  }

  // The drawing asked for is back. The newest value's is settled, its message shown, once the slider
  // is let go: an error box that opened under the finger would end the drag.
  drawn(message) {
    this.drawing = false;
    if (this.waiting) return this.ask();
    if (this.held) this.unsettled = {message};
    else this.settled(message);
  }

  release(...holds) {
    if (!this.held) return;
    for (const hold of holds) this.holds.delete(hold);
    if (this.held) return;
    const last = this.unsettled;
    this.unsettled = null;
    if (last && !this.drawing) this.settled(last.message);
  }

  // A text typed into a box moves its slider to the number the text begins with, rounded, and held
  // to the slider's ends; a text that begins with none leaves it.
  follow(slider, edit, output) {
    const value = parseFloat(edit.value);
    if (!Number.isFinite(value)) return;
    slider.value = String(Math.round(value));
    output.value = slider.value;
  }

  // All sliders where their boxes' texts put them.
  followAll() {
    for (const {slider, edit, output} of this.parts) this.follow(slider, edit, output);
  }
}

// One step down and one up beside the slider's value, for a finger: on a phone's track a finger's
// width spans several values, and these reach each one. Held down, a step repeats, as a drag that
// holds the slider (the error box of a value that fails waits until it is let go). Shown under a
// coarse pointer only (style.css); out of the tab order, as the slider's own keys step it.
function fineSteps(sliders, slider, output) {
  const name = slider.labels[0]?.textContent || slider.id;
  const [down, up] = [
    ['ArrowLeft', '−', 'one less'],
    ['ArrowRight', '+', 'one more'],
  ].map(([key, text, what]) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'fine-step';
    button.tabIndex = -1;
    button.textContent = text;
    button.setAttribute('aria-label', `${name} ${what}`);
    let repeat = 0;
    const stopRepeating = () => {
      clearTimeout(repeat);
      repeat = 0;
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || button.disabled) return;
      sliders.holds.add('pointer');
      slide(slider, key);
      const again = (after) => {
        repeat = setTimeout(() => {
          slide(slider, key);
          again(80);
        }, after);
      };
      again(500);
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, stopRepeating);
    button.addEventListener('contextmenu', (event) => event.preventDefault()); // a long press repeats
    // A pointer's click has stepped already, as it was pressed; one from the keyboard or from held
    // input (detail 0) steps here.
    button.addEventListener('click', (event) => {
      if (event.detail === 0) slide(slider, key);
    });
    return button;
  });
  output.before(down);
  output.after(up);
}
