// Start (Rez_RGB): the drawing runs in the worker, and the page shows each repaint's rectangle on the
// canvas as it arrives, or, with Slow Start, one every 40 ms in their order: the worker draws at full
// speed, and only the showing is drawn out. While it draws, input waits (input-queue.js); a drawing
// that stops with a message shows it in the error box, and input behind the box is dropped, as a
// modal box refuses it on the desktop.
import {showView} from './address.js';
import {control, currentView, panelTexts} from './controls.js';
import {showError} from './error-box.js';
import {MessageType, startRequest} from './protocol.js';
import {holdsView, setBusy, showRepaint} from './raster.js';

const slow = control('Slow');

export class Start {
  // engine: the worker (engine-worker.js); input: the input queue; before(): what the raster showed
  // for the Explore section gives way, as Start draws the boxes' texts as they are now.
  constructor({engine, input, before}) {
    Object.assign(this, {engine, input, before});
    this.drawing = false;
    this.starting = null; // the parameters of the Start that runs, until its first repaint reaches the screen
    this.slowShow = null; // a slow Start's repaints and end still to be shown, while it is shown
    this.slowTimer = 0; // while a repaint of a slow Start stands on the screen
  }

  get showingSlowly() {
    return this.slowShow !== null;
  }

  start() {
    if (this.drawing || !this.engine.running) return;
    this.drawing = true;
    this.before();
    setBusy(true);
    this.input.begin();
    this.starting = currentView();
    showView(this.starting);
    if (slow.checked) this.slowShow = [];
    this.engine.post(startRequest(panelTexts()));
  }

  // A repaint or the end of a Start from the worker.
  received(data) {
    if (this.slowShow !== null) this.showSlowly(data);
    else this.present(data);
  }

  showSlowly(data) {
    this.slowShow.push(data);
    if (!this.slowTimer) this.showNextSlowly();
  }

  showNextSlowly() {
    this.slowTimer = 0;
    if (this.slowShow === null || this.slowShow.length === 0) return;
    const data = this.slowShow.shift();
    if (data.type === MessageType.Done) {
      this.slowShow = null;
      return this.present(data);
    }
    this.present(data);
    this.slowTimer = setTimeout(() => this.showNextSlowly(), 40);
  }

  present(data) {
    if (data.type === MessageType.Repaint) {
      if (this.starting) {
        holdsView(this.starting);
        this.starting = null;
      }
      showRepaint(data);
      return;
    }
    this.drawing = false;
    this.starting = null;
    setBusy(false);
    if (data.message) {
      this.input.drop();
      showError(data.message);
    } else {
      this.input.end();
    }
  }

  // The worker failed while drawing.
  failed(message) {
    this.drawing = false;
    this.starting = null;
    this.slowShow = null;
    setBusy(false);
    this.input.drop();
    showError(message);
  }

  // The engine could not be loaded: a Start that waited for it never draws, and input waits no more.
  cancel() {
    if (!this.drawing) return;
    this.drawing = false;
    this.starting = null;
    this.slowShow = null;
    setBusy(false);
    this.input.drop();
  }

  // Exit: nothing more is shown.
  stop() {
    this.slowShow = null;
    clearTimeout(this.slowTimer);
  }
}
