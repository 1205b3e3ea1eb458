// Save picture: the raster as a PNG, named by the parameters of the drawing it holds. Offered once the
// raster holds a drawing: before, there is only white to save.
import {onHeld, picture, shownView} from './raster.js';
import {say} from './tools-status.js';

// File systems take names of up to 255 bytes, and browsers add " (1)" and the like to a name that is
// taken: longer names are not saved at all. The texts are cut to share what is left after the rest.
export const longestName = 240;

// ormelin-AXIS-COORDINATE-HORIZONTAL-VERTICAL.png, each text in the characters every file system takes;
// a text cut short ends in "~", so that the name still says which parameter it was and that it went on.
export function pictureName(view) {
  if (!view) return 'ormelin.png';
  const clean = (text) => text.replace(/[^0-9A-Za-z.+-]/g, '_') || '_';
  const fixed = ['ormelin', clean(view.axis)];
  const texts = [view.coordinate, view.horizontal, view.vertical].map(clean);
  const room = longestName - '.png'.length - fixed.join('-').length - texts.length; // the dashes before each text
  // The shortest texts keep all of theirs; the longer share the rest alike.
  const lengths = texts.map((text) => text.length);
  let left = room,
    uncut = texts.length;
  for (const length of [...lengths].sort((a, b) => a - b)) {
    if (length > Math.floor(left / uncut)) break;
    left -= length;
    --uncut;
  }
  const share = uncut ? Math.floor(left / uncut) : 0;
  const cut = texts.map((text) => (text.length <= share || uncut === 0 ? text : `${text.slice(0, share - 1)}~`));
  return `${[...fixed, ...cut].join('-')}.png`;
}

export function savePicture() {
  const name = pictureName(shownView());
  picture.toBlob((png) => {
    if (!png) return say('The picture could not be saved.');
    const download = document.createElement('a');
    download.href = URL.createObjectURL(png);
    download.download = name;
    download.click();
    setTimeout(() => URL.revokeObjectURL(download.href), 60000);
  }, 'image/png');
}

export function offerSave(button) {
  button.disabled = shownView() === null;
  onHeld(() => {
    button.disabled = false;
  });
  button.addEventListener('click', savePicture);
}
