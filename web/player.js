// Play: a sweep of one parameter shown as an animation, frame for frame what `ormelin-render --sweep
// NAME FROM TO STEP` writes (its rules: man ormelin-render, SWEEPS), each frame's value typed as its
// shortest text into the other texts of the control panel. The frames are drawn ahead in the worker and shown on time: frame k is
// due k periods after the first, and one that is not drawn by then is shown once it is, counted as
// late, and the frames after it keep their period from it, so that the player never runs faster than
// asked.
// The sweep the four texts make, or the reason they make none: the renderer's rules and limits.
export function readSweep(name, fromText, toText, stepText, fpsText) {
  // The renderer reads them as C++'s from_chars does: a plain decimal number, no sign but minus.
  const number = (text) => (/^-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?$/.test(text) ? Number(text) : NaN);
  const [from, to, step] = [fromText, toText, stepText].map(number);
  for (const [text, value] of [
    [fromText, from],
    [toText, to],
    [stepText, step],
  ])
    if (!Number.isFinite(value))
      return {reason: `${text === '' ? 'An empty box' : `“${text}”`} is not a finite number`};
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
export function sweepText(sweep, k) {
  const value = sweepValue(sweep, k);
  return Object.is(value, -0) && sweep.name !== 'coordinate' ? '-0' : String(value === 0 ? 0 : value);
}

export class Player {
  // draw(k, text, generation): asks the worker for frame k, the swept value's text `text`;
  // show(k, frame): puts a drawn frame ({pixels, message}) on the screen;
  // changed(): the player's state to be shown anew (playing or not, the frame, the late count).
  constructor({draw, show, changed}) {
    Object.assign(this, {draw, show, changed});
    this.sweep = null;
    this.texts = null; // the panel's texts and axis the frames are drawn with
    this.frame = -1; // the frame on the screen
    this.playing = false;
    this.plays = 0; // each play's animation frames are its own
    this.loop = true;
    this.generation = 0; // drawings asked for before a change are not shown
    this.drawn = new Map(); // k => {pixels, message}, drawn and not yet shown
    this.asked = new Set(); // k, asked for and not yet drawn
    this.wanted = -1; // the frame a step goes to, shown as soon as it is drawn
    this.late = 0;
    this.shownPlaying = 0;
    this.due = null; // when the next frame is due, from the first one shown
    this.missed = false; // the frame due was not drawn in time
  }

  setLoop(loop) {
    this.loop = loop;
  }

  static Ahead = 6; // frames drawn ahead while playing
  static InFlight = 2; // of them, asked of the worker at once

  // Pauses and forgets what was drawn or asked for: the raster is another's now (a Start, a slider).
  // The sweep and the frame stay, so that a step goes on from it.
  interrupt() {
    this.pause();
    ++this.generation;
    this.drawn.clear();
    this.asked.clear();
    this.wanted = -1;
  }

  // A new sweep or new texts; the frame stays where the sweep has the same frames.
  reset(sweep, texts) {
    this.interrupt();
    if (!this.hasFrames(sweep)) this.frame = -1;
    this.sweep = sweep;
    this.texts = texts;
  }

  // True when `sweep` has the frames of the sweep played, whatever its rate.
  hasFrames(sweep) {
    return (
      this.sweep !== null &&
      sweep !== null &&
      ['name', 'from', 'to', 'step'].every((key) => this.sweep[key] === sweep[key])
    );
  }

  play() {
    if (!this.sweep || this.playing) return;
    if (this.frame >= this.sweep.frames - 1 || this.frame < 0) this.frame = -1; // from the start again
    this.playing = true;
    this.late = 0;
    this.shownPlaying = 0;
    this.missed = false;
    this.due = null;
    this.wanted = -1;
    this.fill();
    this.changed();
    const play = ++this.plays;
    // The time now, not the animation frame's own: after a long task that one can lie far behind.
    const tick = () => {
      if (this.playing && play === this.plays && this.onAnimationFrame(performance.now())) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  pause() {
    if (!this.playing) return;
    this.playing = false;
    this.changed();
  }

  // One frame back or forward, paused; at either end the loop goes round. Quick steps count from the
  // frame the last one went to, and only that frame is drawn once the one being drawn is done.
  step(by) {
    if (!this.sweep) return;
    this.pause();
    this.late = 0;
    this.shownPlaying = 0;
    const frames = this.sweep.frames;
    const from = this.wanted >= 0 ? this.wanted : this.frame;
    let k = (from < 0 ? (by > 0 ? -1 : 0) : from) + by;
    if (k < 0 || k >= frames) {
      if (!this.loop) return;
      k = (k + frames) % frames;
    }
    this.wanted = k;
    const frame = this.drawn.get(k);
    if (frame) this.showFrame(k, frame);
    else if (this.asked.size === 0) this.ask(k);
  }

  next(k) {
    const frames = this.sweep.frames;
    if (k + 1 < frames) return k + 1;
    return this.loop ? 0 : -1;
  }

  // Asks for the frames after the one shown that are neither drawn nor asked for, up to Ahead of them.
  fill() {
    let k = this.frame;
    for (let ahead = 0; ahead < Player.Ahead && this.asked.size < Player.InFlight; ++ahead) {
      k = k < 0 && ahead === 0 ? 0 : this.next(k);
      if (k < 0) break;
      if (!this.drawn.has(k) && !this.asked.has(k)) this.ask(k);
    }
  }

  ask(k) {
    this.asked.add(k);
    this.draw(k, sweepText(this.sweep, k), this.generation);
  }

  // A drawing from the worker.
  received(k, generation, frame) {
    if (generation !== this.generation) return;
    this.asked.delete(k);
    if (this.playing) {
      this.drawn.set(k, frame);
      this.fill();
    } else if (k === this.wanted) {
      this.showFrame(k, frame);
    } else if (this.wanted >= 0 && this.asked.size === 0) {
      this.ask(this.wanted); // steps went on while this one was drawn
    }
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

  // One animation frame of the play; false when the play has ended.
  onAnimationFrame(now) {
    const k = this.frame < 0 ? 0 : this.next(this.frame);
    if (k < 0) {
      this.pause(); // the last frame has been shown, and there is no loop
      return false;
    }
    const frame = this.drawn.get(k),
      period = 1000 / this.sweep.fps;
    // The clock starts with the first frame shown; a frame is due from the animation frame that
    // starts at its time (1 ms early for the clock's grain).
    if (this.due === null && frame) this.due = now;
    if (this.due !== null && now >= this.due - 1) {
      if (!frame) {
        this.missed = true;
      } else {
        // Not drawn in time, or not shown in time (a page kept busy, a rate above the screen's): late,
        // and the period counts from here on, so that the frames after it never come faster than asked.
        if (this.missed || now >= this.due + period) {
          ++this.late;
          this.due = now;
        }
        this.missed = false;
        ++this.shownPlaying;
        this.due += period;
        this.showFrame(k, frame);
        if (this.next(k) < 0) {
          this.pause();
          return false;
        }
      }
    }
    this.fill();
    return true;
  }
}
