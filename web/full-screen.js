// Full screen: the whole page, the picture fitted anew; the button only where the browser allows it.
import {control} from './controls.js';
import {say} from './tools-status.js';

export function offerFullScreen(fitPicture) {
  const button = control('FullScreen');
  button.hidden = !document.fullscreenEnabled;
  button.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch((error) => say(`Full screen is refused: ${error.message}`));
  });
  document.addEventListener('fullscreenchange', () => {
    button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    fitPicture();
  });
}
