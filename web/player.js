// Play: a sweep of one parameter shown as an animation, frame for frame what `ormelin-render --sweep
// NAME FROM TO STEP` writes. Frame k has the value FROM + k × STEP (a product and a sum, each rounded
// to a double, as the renderer rounds them) up to TO, typed as its shortest text into the other
// texts of the control panel. The frames are drawn ahead in the worker and shown on time: frame k is
// due k periods after the first, and one that is not drawn by then is shown once it is, counted as
// late, and the frames after it keep their period from it, so that the player never runs faster than
// asked.
'use strict';

// The sweep the four texts make, or the reason they make none: the renderer's rules and limits.
function readSweep(name, fromText, toText, stepText, fpsText) {
  // The renderer reads them as C++'s from_chars does: a plain decimal number, no sign but minus.
  const number = (text) => (/^-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?$/.test(text) ? Number(text) : NaN);
  const [from, to, step] = [fromText, toText, stepText].map(number);
  for (const [text, value] of [[fromText, from], [toText, to], [stepText, step]])
    if (!Number.isFinite(value)) return {reason: `${text === '' ? 'An empty box' : `“${text}”`} is not a finite number`};
  const fps = /^\d{1,4}$/.test(fpsText) ? Number(fpsText) : 0;
  if (fps < 1 || fps > 1000) return {reason: 'Frames a second is a whole number, 1 to 1000'};
  if (step === 0) return {reason: 'The step is 0'};
  const whole = (v) => Math.trunc(v) === v && Math.abs(v) <= 2 ** 53;
  if (name === 'coordinate' && !(whole(from) && whole(to) && whole(step)))
    return {reason: 'The axis intersection goes in whole numbers: From, To and Step are whole'};
  const sweep = {name, from, to, step, fps, frames: 1};
  if (from === to) return sweep;
  const passed = (k) => (step > 0 ? sweepValue(sweep, k) > to : sweepValue(sweep, k) < to);
  if (passed(0)) return {reason: 'From is already past To for this step: no frames'};
  if (sweepValue(sweep, 1) === from)
    return {reason: `The step ${step} does not change the value ${from}, so it never reaches To`};
  const most = 100000;
  let frames = 1;
  while (frames <= most && !passed(frames)) ++frames;
  if (frames > most) return {reason: `More than ${most} frames`};
  sweep.frames = frames;
  return sweep;
}

const sweepValue = ({from, step}, k) => from + k * step;

// The value's text as it is typed into its box: the shortest that reads back as the same double
// (the coordinate's a whole number); -0 keeps its sign, as the renderer's text keeps it.
function sweepText(sweep, k) {
  const value = sweepValue(sweep, k);
  return Object.is(value, -0) && sweep.name !== 'coordinate' ? '-0' : String(value === 0 ? 0 : value);
}

class Player {
  // draw(k, text, generation): asks the worker for frame k, the swept value's text `text`;
  // show(k, frame): puts a drawn frame ({pixels, message}) on the screen;
  // changed(): the player's state to be shown anew (playing or not, the frame, the late count).
  constructor({draw, show, changed}) {
    Object.assign(this, {draw, show, changed});
    this.sweep = null;
    this.texts = null;       // the panel's texts and axis the frames are drawn with
    this.frame = -1;         // the frame on the screen
    this.playing = false;
    this.loop = true;
    this.generation = 0;     // drawings asked for before a change are not shown
    this.drawn = new Map();  // k => {pixels, message}, drawn and not yet shown
    this.asked = new Set();  // k, asked for and not yet drawn
    this.wanted = -1;        // the frame to show as soon as it is drawn, when paused
    this.late = 0;
    this.shownPlaying = 0;
    this.due = 0;
    this.missed = false;     // the frame due has not been drawn in time
    this.tick = (now) => this.onAnimationFrame(now);
  }

  static Ahead = 6;      // frames drawn ahead while playing
  static InFlight = 2;   // of them, asked of the worker at once

  // A new sweep or new texts: nothing drawn so far is shown. Stops the play.
  reset(sweep, texts) {
    this.pause();
    ++this.generation;
    this.drawn.clear();
    this.asked.clear();
    this.wanted = -1;
    if (!this.hasFrames(sweep)) this.frame = -1;
    this.sweep = sweep;
    this.texts = texts;
  }

  // True when `sweep` has the frames of the sweep played, whatever its rate.
  hasFrames(sweep) {
    return this.sweep !== null && sweep !== null && ['name', 'from', 'to', 'step'].every((key) => this.sweep[key] === sweep[key]);
  }

  play() {
    if (!this.sweep || this.playing) return;
    if (this.frame >= this.sweep.frames - 1 || this.frame < 0) this.frame = -1;  // from the start again
    this.playing = true;
    this.late = 0;
    this.shownPlaying = 0;
    this.missed = false;
    this.due = null;
    this.fill();
    this.changed();
    requestAnimationFrame(this.tick);
  }

  pause() {
    if (!this.playing) return;
    this.playing = false;
    this.changed();
  }

  // One frame back or forward from the one shown, paused; at either end the loop goes round.
  step(by) {
    if (!this.sweep) return;
    this.pause();
    const frames = this.sweep.frames;
    // From the frame last asked for, so that quick steps, each before the last is drawn, all count.
    const from = this.wanted >= 0 ? this.wanted : this.frame;
    let k = (from < 0 ? (by > 0 ? -1 : 0) : from) + by;
    if (k < 0 || k >= frames) {
      if (!this.loop) return;
      k = (k + frames) % frames;
    }
    this.wanted = k;
    this.showOrAsk(k);
  }

  next(k) {
    const frames = this.sweep.frames;
    if (k + 1 < frames) return k + 1;
    return this.loop ? 0 : -1;
  }

  // Asks for the frames after the one shown that are neither drawn nor asked for, up to Ahead of them.
  fill() {
    let k = this.frame;
    for (let ahead = 0; ahead < Player.Ahead; ++ahead) {
      k = k < 0 && ahead === 0 ? 0 : this.next(k);
      if (k < 0) break;
      if (this.asked.size >= Player.InFlight) break;
      if (!this.drawn.has(k) && !this.asked.has(k)) this.ask(k);
    }
  }

  ask(k) {
    this.asked.add(k);
    this.draw(k, sweepText(this.sweep, k), this.generation);
  }

  showOrAsk(k) {
    const frame = this.drawn.get(k);
    if (frame) return this.showFrame(k, frame);
    if (!this.asked.has(k)) this.ask(k);
  }

  // A drawing from the worker.
  received(k, generation, frame) {
    if (generation !== this.generation) return;
    this.asked.delete(k);
    this.drawn.set(k, frame);
    if (this.playing) this.fill();
    else if (k === this.wanted) this.showFrame(k, frame);
  }

  showFrame(k, frame) {
    this.frame = k;
    this.wanted = -1;
    // Only the frames still to come stay.
    for (const kept of [...this.drawn.keys()]) if (kept === k || !this.isAhead(kept)) this.drawn.delete(kept);
    this.show(k, frame);
    this.changed();
  }

  isAhead(k) {
    let at = this.frame;
    for (let ahead = 0; ahead < Player.Ahead; ++ahead) {
      at = this.next(at);
      if (at < 0) return false;
      if (at === k) return true;
    }
    return false;
  }

  onAnimationFrame(now) {
    if (!this.playing) return;
    const k = this.frame < 0 ? 0 : this.next(this.frame);
    if (k < 0) return this.pause();  // the last frame has been shown, and there is no loop
    const frame = this.drawn.get(k);
    // The clock starts with the first frame shown; a frame is due from the animation frame that
    // starts at its time (1 ms early for the clock's grain).
    if (this.due === null && frame) this.due = now;
    if (this.due !== null && now >= this.due - 1) {
      if (frame) {
        if (this.missed) {
          ++this.late;
          this.due = now;  // the period counts from here on, never faster than asked
        }
        this.missed = false;
        ++this.shownPlaying;
        this.due += 1000 / this.sweep.fps;
        this.showFrame(k, frame);
        if (this.next(k) < 0) return this.pause();
      } else {
        this.missed = true;
      }
    }
    this.fill();
    requestAnimationFrame(this.tick);
  }
}
