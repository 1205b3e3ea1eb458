// The Explore section: its sliders and its player, which draw in the same worker as Start and show
// each picture whole, and its animations. Open or closed as it was left; the sliders where the boxes'
// texts put them; the player stopped by anything that changes what its frames would be.
import {showView} from './address.js';
import {axisButtons, control, currentView, panelTexts, parameters} from './controls.js';
import {showError, withFullStop} from './error-box.js';
import {Player, readSweep} from './player.js';
import {presetOf, presets} from './presets.js';
import {frameRequest, pictureRequest} from './protocol.js';
import {holdsView, showWhole} from './raster.js';
import {Sliders} from './sliders.js';

const section = control('Explore');
const preset = control('Preset');
const sweepBoxes = {
  name: control('SweepName'),
  from: control('SweepFrom'),
  to: control('SweepTo'),
  step: control('SweepStep'),
  fps: control('SweepFps'),
};
const playPause = control('PlayPause'),
  loop = control('Loop');
const playerFrame = control('PlayerFrame'),
  playerMessage = control('PlayerMessage');

export class Explorer {
  // engine: the worker; isDrawing(): true while a Start draws; fitPicture(): the picture fitted anew.
  constructor({engine, isDrawing, fitPicture}) {
    Object.assign(this, {engine, isDrawing});
    this.showsFrameMessage = false; // the player's message is a frame's
    // A slider's drawing: what Start draws for the boxes' texts, never while Start draws.
    this.sliders = new Sliders(Object.values(parameters), {
      draw: () => {
        this.player.interrupt();
        this.frameMessage(''); // the frame gives way to the slider's picture
        engine.post(pictureRequest(currentView(), panelTexts()));
      },
      settled: (message) => {
        if (isDrawing()) return; // a Start has begun since: it shows its own picture and error
        showView(currentView());
        if (message) showError(message);
      },
    });
    // The player's frames: the sweep its boxes describe, with the panel's other texts and its axis.
    const player = (this.player = new Player({
      draw: (k, text, generation) =>
        engine.post(frameRequest(k, generation, {...player.texts, [player.sweep.name]: text})),
      show: (k, {pixels, message, text}) => {
        showWhole(pixels);
        parameters[player.sweep.name].edit.value = text;
        this.sliders.followAll();
        holdsView(currentView());
        // A frame's message stands while its frame does: the next frame shows its own, or none.
        this.frameMessage(message ? `Frame ${k} (${player.sweep.name} ${text}): ${withFullStop(message)}` : '');
      },
      changed: () => this.showPlayer(),
    }));

    try {
      section.open = localStorage.getItem('ormelin-explore') === 'open';
    } catch {
      // No storage for this page: the section starts closed.
    }
    section.addEventListener('toggle', () => {
      try {
        localStorage.setItem('ormelin-explore', section.open ? 'open' : 'closed');
      } catch {
        // Not kept; nothing else is lost.
      }
      fitPicture();
    });
    this.sliders.followAll();
    for (const {edit} of Object.values(parameters)) edit.addEventListener('input', () => player.pause());
    for (const radio of Object.values(axisButtons)) radio.addEventListener('change', () => player.pause());
    for (const box of Object.values(sweepBoxes)) box.addEventListener('input', () => this.sweepChanged());
    preset.addEventListener('change', () => this.choosePreset());
    playPause.addEventListener('click', () => this.playOrPause());
    control('StepBack').addEventListener('click', () => this.stepFrame(-1));
    control('StepForward').addEventListener('click', () => this.stepFrame(1));
    loop.addEventListener('change', () => player.setLoop(loop.checked));
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) player.pause(); // a hidden page gets no animation frames: every frame would be late
    });
  }

  // Offered while the engine loads and once it is ready (the drawings wait for it), not where the
  // page cannot start.
  enable(offered) {
    for (const part of section.querySelectorAll('fieldset')) part.disabled = !offered;
  }

  // Start draws the boxes' texts as they are now: no frame or slider value waits to be shown.
  giveWayToStart() {
    this.player.interrupt();
    this.frameMessage('');
    this.sliders.dropWaiting();
  }

  // The message of the frame shown, or '' when it has none or no frame stands; the player's other
  // messages (a sweep that is none) stay until the sweep is taken up anew.
  frameMessage(text) {
    if (text === '' && !this.showsFrameMessage) return;
    playerMessage.textContent = text;
    this.showsFrameMessage = text !== '';
  }

  // A slider's picture from the worker.
  pictureDrawn({pixels, view, message}) {
    showWhole(pixels);
    if (pixels) holdsView(view);
    this.sliders.drawn(message);
  }

  // A player's frame from the worker.
  frameDrawn(data) {
    this.player.received(data.k, data.generation, {
      pixels: data.pixels,
      message: data.message,
      text: data[this.player.sweep?.name],
    });
  }

  showPlayer() {
    const player = this.player;
    playPause.textContent = player.playing ? 'Pause' : 'Play';
    // While it plays, failing frames would each be read out: the message is announced once it stands.
    playerMessage.setAttribute('aria-live', player.playing ? 'off' : 'polite');
    const sweep = player.sweep;
    if (!sweep || player.frame < 0) {
      playerFrame.textContent = '';
      return;
    }
    const late = player.shownPlaying ? `; late ${player.late} of ${player.shownPlaying} shown` : '';
    playerFrame.textContent = `Frame ${player.frame} of 0 to ${sweep.frames - 1}${late}`;
    // The address carries the frame that stands, as after a Start; not every frame played.
    if (!player.playing) showView(currentView());
  }

  // The sweep in the player's boxes, taken up anew when it or the panel's texts changed.
  takeSweep() {
    const player = this.player;
    const {name, from, to, step, fps} = sweepBoxes;
    const sweep = readSweep(name.value, from.value.trim(), to.value.trim(), step.value.trim(), fps.value.trim());
    if (sweep.reason) {
      player.reset(null, null);
      this.showPlayer();
      playerMessage.textContent = withFullStop(sweep.reason);
      this.showsFrameMessage = false;
      return false;
    }
    const texts = panelTexts();
    delete texts[sweep.name];
    const same =
      player.sweep &&
      JSON.stringify(player.sweep) === JSON.stringify(sweep) &&
      JSON.stringify(player.texts) === JSON.stringify(texts);
    if (!same) {
      if (!player.hasFrames(sweep)) {
        playerMessage.textContent = ''; // a message of another sweep's frame, or why the boxes made none
        this.showsFrameMessage = false;
      }
      player.reset(sweep, texts);
    }
    player.setLoop(loop.checked);
    return true;
  }

  // The player's frames are drawn with the boxes' texts as they are now: a slider's value that waits
  // to be drawn is not drawn after them, as it would stop the player.
  playOrPause() {
    if (this.player.playing) return this.player.pause();
    if (this.isDrawing() || !this.engine.running || !this.takeSweep()) return;
    this.sliders.dropWaiting();
    this.player.play();
  }

  stepFrame(by) {
    if (this.isDrawing() || !this.engine.running || !this.takeSweep()) return;
    this.sliders.dropWaiting();
    this.player.step(by);
  }

  choosePreset() {
    const chosen = presets[preset.value];
    if (!chosen) return;
    for (const key of Object.keys(sweepBoxes)) sweepBoxes[key].value = chosen[key];
    if (chosen.axis) axisButtons[chosen.axis].checked = true;
    // Chosen again or anew, an animation starts over.
    this.player.reset(null, null);
    this.showPlayer();
    playerMessage.textContent = '';
    this.showsFrameMessage = false;
  }

  // A sweep's box edited by hand: the preset is "Your own" unless the boxes are one of the presets.
  sweepChanged() {
    this.player.pause();
    preset.value = presetOf(Object.fromEntries(Object.entries(sweepBoxes).map(([key, box]) => [key, box.value])));
  }
}
