// The worker that draws: the worker of this page's build, asked for with the version this module was
// loaded with, or, in the single file ormelin.html, made from the source written into the page, which
// a file on disk needs (browsers refuse a file's workers). Either is a classic script that the build
// step makes of worker.js and the modules it imports (tools/bundle.mjs).
import {control} from './controls.js';
import {cannotStart} from './start-up.js';

export class EngineWorker {
  // onMessage(data), onError(event): the worker's messages and its failures.
  constructor({onMessage, onError}) {
    this.worker = null;
    try {
      const inline = control('WorkerSource');
      this.worker = inline
        ? new Worker(URL.createObjectURL(new Blob([inline.textContent], {type: 'text/javascript'})))
        : new Worker(new URL(`worker.js${new URL(import.meta.url).search}`, import.meta.url));
      this.worker.onmessage = ({data}) => onMessage(data);
      this.worker.onerror = onError;
    } catch (error) {
      cannotStart(error.message);
    }
  }

  get running() {
    return this.worker !== null;
  }

  post(message) {
    this.worker?.postMessage(message);
  }

  // Exit: the drawing's thread ends with the program.
  stop() {
    this.worker?.terminate();
    this.worker = null;
  }
}
