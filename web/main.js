// The program in the page: the control panel and the view window, Start and Exit, the error box; the
// drawing runs in a worker. Around the windows: the picture fitted to the screen, saved, shared by a
// link, and shown full screen; the Explore section's sliders and player. This module wires them.
import {openLink} from './address.js';
import {offerPanel} from './control-panel.js';
import {axisButtons, control, parameters} from './controls.js';
import {copyLink} from './copy-link.js';
import {EngineWorker} from './engine-worker.js';
import {showError} from './error-box.js';
import {endProgram, offerReload} from './exit.js';
import {Explorer} from './explorer.js';
import {offerFullScreen} from './full-screen.js';
import {InputQueue} from './input-queue.js';
import {EngineWhenReady} from './loading.js';
import {MessageType} from './protocol.js';
import {shownView} from './raster.js';
import {offerSave} from './save-picture.js';
import {Start} from './start.js';
import {cannotStart, whenCannotStart} from './start-up.js';

// Sizes the picture; index.html defines it in an inline script, so that it runs before the first paint.
const fitPicture = () => window.fitPicture();

const startButton = control('Button1'),
  exitButton = control('Button2'),
  savePictureButton = control('SavePicture');
const explore = control('Explore');

const input = new InputQueue(
  document,
  () =>
    [
      startButton,
      exitButton,
      Object.values(axisButtons).find((b) => b.checked) || axisButtons.red,
      parameters.coordinate.edit,
      parameters.horizontal.edit,
      parameters.vertical.edit,
      ...['ShowPanel', 'SavePicture', 'CopyLink', 'FullScreen', 'ExploreCaption'].map(control),
      // The sliders' steps are for a finger, out of the tab order.
      ...explore.querySelectorAll('.explore-body input, .explore-body select, .explore-body button:not(.fine-step)'),
    ].filter((c) => !c.disabled && !c.closest('[hidden]') && !c.closest('details:not([open]) > .explore-body')),
  // Exit and the view window's close box end the program at once while a slow Start is shown (the
  // drawing itself has long ended, and only its showing is drawn out) and while a Start waits for the
  // engine to load. Their clicks pass, and Enter or Space on Exit; any other key waits.
  (event) =>
    (start.showingSlowly || !engine.ready) &&
    event.target instanceof Element &&
    event.target.closest('#Button2, #Draw3D .close') !== null &&
    (!event.type.startsWith('key') || event.key === 'Enter' || event.key === ' '),
);

// The link's view is in the boxes before the sliders follow them and before the worker can be ready.
const drawLink = openLink();
const engine = new EngineWhenReady(new EngineWorker({onMessage, onError}));
const start = new Start({engine, input, before: () => explorer.giveWayToStart()});
const explorer = new Explorer({engine, isDrawing: () => start.drawing, fitPicture});

function onMessage(data) {
  switch (data.type) {
    case MessageType.Ready:
      performance.mark('ready'); // the engine ready, for the benchmark and the browser's own tools
      engine.becameReady();
      if (data.message) showError(data.message);
      else if (drawLink) start.start();
      break;
    case MessageType.Picture:
      explorer.pictureDrawn(data);
      break;
    case MessageType.Frame:
      explorer.frameDrawn(data);
      break;
    case MessageType.Repaint:
    case MessageType.Done:
      start.received(data);
      break;
  }
}

function onError(event) {
  event.preventDefault();
  if (!engine.ready) return cannotStart(event.message || 'the engine did not load');
  start.failed(event.message || 'The drawing stopped');
}

const exit = () =>
  endProgram(() => {
    explorer.player.interrupt();
    input.drop();
    start.stop();
    engine.stop();
  });

// Start and the Explore section take input at once: what they ask of the engine waits until it is ready.
startButton.disabled = false;
explorer.enable(true);
if (document.activeElement === document.body) startButton.focus();
// Where the page cannot start (no worker, a policy, a sandbox, an engine that did not load), nothing
// asked of it could be drawn: Start and the Explore section are not offered, and nothing waits.
whenCannotStart(() => {
  engine.failed();
  start.cancel();
  startButton.disabled = true;
  explorer.enable(false);
});
startButton.addEventListener('click', () => start.start());
exitButton.addEventListener('click', exit);
// The view window is the main window: closing it ends the program; closing the panel only hides it.
control('Draw3D').querySelector('.close').addEventListener('click', exit);
offerPanel(fitPicture);
offerSave(savePictureButton);
control('CopyLink').addEventListener('click', copyLink);
offerFullScreen(fitPicture);
offerReload();

// For the tests, the benchmarks and the browser's console: the Explore section's parts and what the
// raster holds, to read, not to change.
window.ormelinPage = {
  player: explorer.player,
  sliders: explorer.sliders,
  get shown() {
    return shownView();
  },
};

// Installed, or opened again with no network: the service worker keeps the whole site (sw.js). Only
// the site has it; the single file, opened from disk, has nothing to keep and cannot register one.
if (document.querySelector('link[rel=manifest]') && 'serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'}).catch(() => {
    // Without it (a private window, a host without HTTPS) the page works as before, online.
  });
}
