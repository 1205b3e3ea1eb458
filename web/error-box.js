// The error box: a modal dialog titled "ormelin", as the desktop's message box.
import {control} from './controls.js';

const box = control('ErrorBox');

// The message as the user reads it: a full stop is added unless it ends in "." or in a character
// that sorts before ".".
export function withFullStop(message) {
  return message !== '' && message.charCodeAt(message.length - 1) > 0x2e ? message + '.' : message;
}

export function showError(message) {
  control('ErrorBoxMessage').textContent = withFullStop(message);
  if (!box.open) box.showModal();
}

export function closeError() {
  if (box.open) box.close();
}
