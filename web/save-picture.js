// Save picture: the raster as a PNG, named by the parameters of the drawing it holds.
import {picture, shownView} from './raster.js';
import {say} from './tools-status.js';

export function savePicture() {
  const shown = shownView();
  const name = shown
    ? ['ormelin', shown.axis, shown.coordinate, shown.horizontal, shown.vertical]
        .map((part) => part.replace(/[^0-9A-Za-z.+-]/g, '_') || '_')
        .join('-')
    : 'ormelin';
  picture.toBlob((png) => {
    if (!png) return say('The picture could not be saved.');
    const download = document.createElement('a');
    download.href = URL.createObjectURL(png);
    download.download = `${name}.png`;
    download.click();
    setTimeout(() => URL.revokeObjectURL(download.href), 60000);
  }, 'image/png');
}
