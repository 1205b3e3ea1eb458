// The drawing's own thread: the engine module, the view window's raster inside it, and Start run to
// its end here, so that the page stays responsive while the picture grows. Every repaint of a Start
// posts the changed rectangle to the page at once.
'use strict';
// The engine of this worker's build (its version is in the worker's address); the single file puts the
// engine in front of this script instead.
if (typeof OrmelinEngine === 'undefined') importScripts('ormelin-engine.js' + location.search);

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

function start({alfa, beta, coor, red, green, blue}) {
  let begun = performance.now();
  const texts = [alfa, beta, coor].map((text) => textIn(engine, text));
  let message = null;
  if (texts.includes(0)) {
    message = 'Out of memory';
  } else {
    const [a, b, c] = texts;
    begun = performance.now();
    const stopped = engine._Rez_RGB(a.address, a.length, b.address, b.length, c.address, c.length,
                                    red, green, blue);
    // An error leaves what was drawn after the last repaint; the screen shows all of it.
    if (stopped !== 0) {
      message = engine.UTF8ToString(stopped);
      engine._ShowRest();
    }
  }
  const drawing = performance.now() - begun;  // for the benchmark: the engine's part of a Start
  for (const text of texts) if (text) engine._free(text.address);
  postMessage({type: 'done', message, drawing});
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
    if (!warming) postMessage({type: 'repaint', pixels: pixels.buffer, left, top, width, height}, [pixels.buffer]);
  },
}).then((module) => {
  engine = module;
  const failed = engine._SetDraw3D();
  postMessage({type: 'ready', message: failed ? engine.UTF8ToString(failed) : null, warmUp: failed ? [] : warmUp()});
  onmessage = ({data}) => {
    if (data.type === 'start') start(data);
  };
});
