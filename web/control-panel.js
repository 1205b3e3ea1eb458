// The control panel shown or hidden: its close box only hides it, and a button in its place shows it
// again, focus going to what the user would press next.
import {control} from './controls.js';

export function offerPanel(fitPicture) {
  const panel = control('ControlPanel'),
    showButton = control('ShowPanel');
  const start = control('Button1'),
    exit = control('Button2');
  const showPanel = (shownNow) => {
    panel.hidden = !shownNow;
    showButton.hidden = shownNow;
    (shownNow ? (start.disabled ? exit : start) : showButton).focus();
    fitPicture();
  };
  panel.querySelector('.close').addEventListener('click', () => showPanel(false));
  showButton.addEventListener('click', () => showPanel(true));
}
