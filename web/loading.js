// While the engine loads (seconds on a slow phone): the page says so where the picture will be, and
// what is asked of the engine meanwhile (a Start, a slider's picture, the player's frames) waits here
// and goes to the worker, in its order, once the engine is ready, as input waits during a drawing on
// the desktop. Nothing asked is dropped; the notice says when something waits.
import {control} from './controls.js';

const view = control('Draw3D').querySelector('.client');

export class EngineWhenReady {
  // engine: the worker (engine-worker.js).
  constructor(engine) {
    this.engine = engine;
    this.ready = false;
    this.waiting = [];
    this.notice = document.createElement('p');
    this.notice.id = 'Loading';
    this.notice.setAttribute('role', 'status');
    this.notice.textContent = 'Loading the drawing engine…';
    view.append(this.notice);
    document.documentElement.dataset.engine = 'loading';
  }

  get running() {
    return this.engine.running;
  }

  post(message) {
    if (this.ready) return this.engine.post(message);
    this.waiting.push(message);
    this.notice.textContent = 'Loading the drawing engine… What you asked for is drawn as soon as it has loaded.';
  }

  // The worker said it is ready: what waited is sent, and the notice goes.
  becameReady() {
    this.ready = true;
    this.notice.remove();
    for (const message of this.waiting) this.engine.post(message);
    this.waiting = [];
    document.documentElement.dataset.engine = 'ready';
  }

  // The engine could not be loaded: the page's notice says why, and nothing waits any more.
  failed() {
    this.waiting = [];
    this.notice.remove();
    document.documentElement.dataset.engine = 'failed';
  }

  stop() {
    this.waiting = [];
    this.notice.remove();
    this.engine.stop();
  }
}
