// The drawing's own thread: the engine module, the view window's raster inside it, and Start run to
// its end here, so that the page stays responsive while the picture grows. Every repaint posts the
// changed rectangle to the page at once.
'use strict';
importScripts('ormelin-engine.js');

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
  const texts = [alfa, beta, coor].map((text) => textIn(engine, text));
  let message = null;
  if (texts.includes(0)) {
    message = 'Out of memory';
  } else {
    const [a, b, c] = texts;
    const stopped = engine._Rez_RGB(a.address, a.length, b.address, b.length, c.address, c.length,
                                    red, green, blue);
    // An error leaves what was drawn after the last repaint; the screen shows all of it.
    if (stopped !== 0) {
      message = engine.UTF8ToString(stopped);
      engine._ShowRest();
    }
  }
  for (const text of texts) if (text) engine._free(text.address);
  postMessage({type: 'done', message});
}

OrmelinEngine({
  showRectangle(pixels, left, top, width, height) {
    postMessage({type: 'repaint', pixels: pixels.buffer, left, top, width, height}, [pixels.buffer]);
  },
}).then((module) => {
  engine = module;
  const failed = engine._SetDraw3D();
  const begun = performance.now();
  engine._WarmUp();
  postMessage({type: 'ready', message: failed ? engine.UTF8ToString(failed) : null,
               warmUp: performance.now() - begun});
  onmessage = ({data}) => {
    if (data.type === 'start') start(data);
  };
});
