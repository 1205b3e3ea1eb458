// The sliders of the Explore section: each writes its value into its edit box as typed and draws what
// Start draws for the boxes' texts then, shown whole. Drawings never queue: while one is drawn, only
// the newest value waits, so that the picture follows the hand and is always the whole drawing of a
// value the slider passed.
import {slide} from './input-queue.js';

export class Sliders {
  // parts: [{slider, edit (its box), output}, ...]; draw(): asks for the drawing of the boxes' texts;
  // settled(message): the newest value's drawing is shown, with its message when it failed.
  constructor(parts, {draw, settled}) {
    Object.assign(this, {parts, draw, settled});
    this.drawing = false;
    this.waiting = false;
    this.held = false; // a slider held by the pointer: its value is not settled yet
    this.unsettled = null; // the newest drawing while it is held: {message}
    const released = () => this.released();
    addEventListener('pointerup', released, true);
    addEventListener('pointercancel', released, true);
    for (const {slider, edit, output} of parts) {
      slider.addEventListener('pointerdown', () => {
        this.held = true;
      });
      slider.addEventListener('input', () => this.moved(slider, edit, output));
      // Page Up and Page Down step by ten, as the arrow keys step by one (browsers step a tenth of the range).
      slider.addEventListener('keydown', (event) => {
        if ((event.key !== 'PageUp' && event.key !== 'PageDown') || event.altKey || event.ctrlKey || event.metaKey)
          return;
        event.preventDefault();
        slide(slider, event.key);
      });
      edit.addEventListener('input', () => this.follow(slider, edit, output));
    }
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

  released() {
    if (!this.held) return;
    this.held = false;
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
