// The view window's canvas as the tests read it back: RGB rows, to hold byte for byte to the
// renderer's PPM pixels.
import assert from 'node:assert/strict';

// The canvas as RGB rows; every pixel must be opaque.
export async function canvasPixels(page) {
  const text = await page.evaluate(() => {
    const data = document.getElementById('Image').getContext('2d').getImageData(0, 0, 500, 500).data;
    const rgb = new Uint8Array(500 * 500 * 3);
    let opaque = true;
    for (let i = 0, j = 0; i < data.length; i += 4) {
      rgb[j++] = data[i];
      rgb[j++] = data[i + 1];
      rgb[j++] = data[i + 2];
      opaque &&= data[i + 3] === 255;
    }
    if (!opaque) return null;
    let binary = '';
    for (let i = 0; i < rgb.length; i += 0x8000) binary += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
    return btoa(binary);
  });
  assert.ok(text !== null, 'the canvas is not opaque');
  return Buffer.from(text, 'base64');
}

// Where two pictures differ, for the message of a failed comparison.
export function differences(a, b) {
  let count = 0,
    first = -1;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) continue;
    if (first < 0) first = i / 3;
    ++count;
  }
  return `${count} pixels, the first at column ${first % 500}, row ${Math.floor(first / 500)}`;
}
