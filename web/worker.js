// The drawing's own thread: the engine module, the view window's raster inside it, and Start run to
// its end here, so that the page stays responsive while the picture grows. Every repaint of a Start
// posts the changed rectangle to the page at once.
// Written as a module; the build step makes it one classic script with what it imports, behind the
// engine of the worker's own build (tools/bundle.mjs).
import OrmelinEngine from './ormelin-engine.js';
import {done, drawn, MessageType, ready, repaint} from './protocol.js';

const encoder = new TextEncoder();
let engine = null;

// A text in the module's memory as UTF-8, for as long as the call that reads it.
function textIn(module, text) {
  const bytes = encoder.encode(text);
  const address = module._malloc(bytes.length + 1);
  if (address === 0) return 0;
  module.HEAPU8.set(bytes, address);
  return {address, length: bytes.length};
}

// Calls one of the engine's drawings with the three texts, the radio buttons' states and any further
// arguments; its message when it stopped with one, else null.
function draw(entry, {horizontal, vertical, coordinate, red, green, blue}, ...further) {
  const texts = [horizontal, vertical, coordinate].map((text) => textIn(engine, text));
  try {
    if (texts.includes(0)) return 'Out of memory';
    const [a, b, c] = texts;
    const stopped = entry(a.address, a.length, b.address, b.length, c.address, c.length, red, green, blue, ...further);
    return stopped === 0 ? null : engine.UTF8ToString(stopped);
  } finally {
    for (const text of texts) if (text) engine._free(text.address);
  }
}

function start(request) {
  const begun = performance.now();
  const message = draw(engine._Rez_RGB, request);
  // An error leaves what was drawn after the last repaint; the screen shows all of it.
  if (message) engine._ShowRest();
  const drawing = performance.now() - begun; // for the benchmark: the engine's part of a Start
  postMessage(done(message, drawing));
}

// A slider's picture or a sweep's frame: drawn whole, then posted as one picture (null when the
// drawing left the raster as it was) with its message, and the request's own fields to tell it by.
let whole = null,
  drawingWhole = false;
function picture(request) {
  drawingWhole = true;
  const message = draw(engine._Picture, request, request.type === MessageType.Frame);
  drawingWhole = false;
  const pixels = whole;
  whole = null;
  postMessage(drawn(request, message, pixels), pixels ? [pixels] : []);
}

// Browsers compile WebAssembly in tiers: a quick first tier at once, the optimised code later, in the
// background. Warm-up drawings go on until two running take about as long as the fastest, so that the
// first Start already runs at full speed; a few at most, and no more once they have taken half a second
// (a busy machine), so that the page is ready soon. Their repaints are converted and copied out as
// Start's are, so that way is warm too, but never posted: hundreds of messages would only keep the
// page's thread busy while it loads, and the page has nothing to show of them.
let warming = false;
function warmUp() {
  warming = true;
  const times = [];
  const begun = performance.now();
  for (let round = 0; round < 8; ++round) {
    const drawing = performance.now();
    engine._WarmUp();
    times.push(performance.now() - drawing);
    const fastest = Math.min(...times);
    if (times.length >= 3 && times.slice(-2).every((time) => time <= 1.15 * fastest)) break;
    if (performance.now() - begun > 500) break;
  }
  warming = false;
  return times;
}

OrmelinEngine({
  showRectangle(pixels, left, top, width, height) {
    if (warming) return;
    if (drawingWhole) whole = pixels.buffer;
    else postMessage(repaint(pixels.buffer, left, top, width, height), [pixels.buffer]);
  },
}).then((module) => {
  engine = module;
  const failed = engine._SetDraw3D();
  postMessage(ready(failed ? engine.UTF8ToString(failed) : null, failed ? [] : warmUp()));
  onmessage = ({data}) => {
    if (data.type === MessageType.Start) start(data);
    else if (data.type === MessageType.Picture || data.type === MessageType.Frame) picture(data);
  };
});
