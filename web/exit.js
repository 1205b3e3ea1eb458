// Exit ends the program: the view window goes first, then the panel; the page says how to start again.
import {control} from './controls.js';
import {closeError} from './error-box.js';

// stopDrawing(): ends what still draws or waits to be shown.
export function endProgram(stopDrawing) {
  control('Draw3D').hidden = true;
  stopDrawing();
  for (const id of ['ControlPanel', 'ShowPanel', 'Tools', 'Explore']) control(id).hidden = true;
  if (document.fullscreenElement) document.exitFullscreen();
  closeError();
  control('Ended').hidden = false;
  control('Reload').focus();
}

export function offerReload() {
  control('Reload').addEventListener('click', () => location.reload());
}
