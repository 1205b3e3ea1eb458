// The program in the page: the control panel and the view window, Start and Exit, the error box. The
// drawing runs in a worker; the page shows each repaint's rectangle on the canvas as it arrives.
'use strict';

const control = (id) => document.getElementById(id);
const ControlPanel = control('ControlPanel'), Draw3D = control('Draw3D');
const Button1 = control('Button1'), Button2 = control('Button2');
const RedButton = control('RedButton'), GreenButton = control('GreenButton'), BlueButton = control('BlueButton');
const EditCoor = control('EditCoor'), EditAlfa = control('EditAlfa'), EditBeta = control('EditBeta');
const Image = control('Image');
const ErrorBox = control('ErrorBox');

// The raster on the screen: opaque, and white until the first repaint, put there the way every
// repaint is put, so that the first Start does not pay for that way's first use.
const screen = Image.getContext('2d', {alpha: false});
screen.putImageData(new ImageData(new Uint8ClampedArray(4 * Image.width * Image.height).fill(255),
                                  Image.width, Image.height), 0, 0);

const input = new InputQueue(document, () =>
  [Button1, Button2, [RedButton, GreenButton, BlueButton].find((b) => b.checked) || RedButton,
   EditCoor, EditAlfa, EditBeta].filter((c) => !c.disabled && !c.closest('[hidden]')));

let worker = null;
let drawing = false;

// The message as the user reads it: a full stop is added unless it ends in "." or in a character
// that sorts before ".".
function withFullStop(message) {
  return message !== '' && message.charCodeAt(message.length - 1) > 0x2e ? message + '.' : message;
}

function showError(message) {
  control('ErrorBoxMessage').textContent = withFullStop(message);
  ErrorBox.showModal();
}

function Rez_RGB() {
  if (drawing || !worker) return;
  drawing = true;
  Image.setAttribute('aria-busy', 'true');
  input.begin();
  worker.postMessage({type: 'start', alfa: EditAlfa.value, beta: EditBeta.value, coor: EditCoor.value,
                      red: RedButton.checked, green: GreenButton.checked, blue: BlueButton.checked});
}

// Ends the program: the view window goes first, then the panel; the page says how to start again.
function Exit() {
  Draw3D.hidden = true;
  worker?.terminate();
  worker = null;
  ControlPanel.hidden = true;
  if (ErrorBox.open) ErrorBox.close();
  control('Ended').hidden = false;
  control('Reload').focus();
}

// The engine could not be loaded: a page opened as a file, say, where browsers refuse workers.
function cannotStart(reason) {
  const notice = control('CannotStart');
  notice.querySelector('.reason').textContent = withFullStop(reason);
  notice.hidden = false;
}

function onMessage({data}) {
  switch (data.type) {
  case 'ready':
    Button1.disabled = false;
    if (document.activeElement === document.body) Button1.focus();
    if (data.message) showError(data.message);
    break;
  case 'warm':  // a repaint of the worker's warm-up drawing: not for the screen
    break;
  case 'repaint':
    screen.putImageData(new ImageData(new Uint8ClampedArray(data.pixels), data.width, data.height),
                        data.left, data.top);
    break;
  case 'done':
    drawing = false;
    Image.setAttribute('aria-busy', 'false');
    // Behind an error box, input to the windows is refused, as a modal box refuses it on the desktop.
    if (data.message) {
      input.drop();
      showError(data.message);
    } else {
      input.end();
    }
    break;
  }
}

function onError(event) {
  event.preventDefault();
  if (Button1.disabled) return cannotStart(event.message || 'the engine did not load');
  drawing = false;
  Image.setAttribute('aria-busy', 'false');
  input.drop();
  showError(event.message || 'The drawing stopped');
}

try {
  worker = new Worker('worker.js');
  worker.onmessage = onMessage;
  worker.onerror = onError;
} catch (error) {
  cannotStart(error.message);
}

Button1.addEventListener('click', Rez_RGB);
Button2.addEventListener('click', Exit);
// The view window is the main window: closing it ends the program; closing the panel only hides it.
Draw3D.querySelector('.close').addEventListener('click', Exit);
ControlPanel.querySelector('.close').addEventListener('click', () => { ControlPanel.hidden = true; });
control('Reload').addEventListener('click', () => location.reload());
