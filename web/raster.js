// The view window's raster on the screen, and the parameters of the drawing it holds, which name a
// saved picture. The raster is opaque, and white until the first repaint, put there the way every
// repaint is put, so that the first Start does not pay for that way's first use.
import {control} from './controls.js';

export const picture = control('Image');
const raster = picture.getContext('2d', {alpha: false});
raster.putImageData(
  new ImageData(new Uint8ClampedArray(4 * picture.width * picture.height).fill(255), picture.width, picture.height),
  0,
  0,
);

let shown = null; // the parameters of the drawing that the raster holds
const heldListeners = [];

export const shownView = () => shown;
export function holdsView(view) {
  shown = view;
  for (const listener of heldListeners) listener(view);
}
// listener(view): the raster holds a drawing of `view` now.
export function onHeld(listener) {
  heldListeners.push(listener);
}

// A whole picture from the worker, put on the screen at once.
export function showWhole(pixels) {
  if (pixels) raster.putImageData(new ImageData(new Uint8ClampedArray(pixels), picture.width, picture.height), 0, 0);
}

// One rectangle of a Start's repaint.
export function showRepaint({pixels, left, top, width, height}) {
  raster.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), left, top);
}

// While a Start draws, the picture says it is busy.
export function setBusy(busy) {
  picture.setAttribute('aria-busy', busy ? 'true' : 'false');
}
