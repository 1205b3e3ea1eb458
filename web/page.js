// The program in the page: the control panel and the view window, Start and Exit, the error box. The
// drawing runs in a worker; the page shows each repaint's rectangle on the canvas as it arrives. Around
// the windows: the picture fitted to the screen, saved, shared by a link, and shown full screen.
'use strict';

const control = (id) => document.getElementById(id);
const ControlPanel = control('ControlPanel'), Draw3D = control('Draw3D');
const Button1 = control('Button1'), Button2 = control('Button2');
const RedButton = control('RedButton'), GreenButton = control('GreenButton'), BlueButton = control('BlueButton');
const EditCoor = control('EditCoor'), EditAlfa = control('EditAlfa'), EditBeta = control('EditBeta');
const Image = control('Image');
const ErrorBox = control('ErrorBox');
const ShowPanel = control('ShowPanel'), SavePicture = control('SavePicture'), CopyLink = control('CopyLink');
const FullScreen = control('FullScreen'), ToolsStatus = control('ToolsStatus');
const AxisButtons = {red: RedButton, green: GreenButton, blue: BlueButton};

// The raster on the screen: opaque, and white until the first repaint, put there the way every
// repaint is put, so that the first Start does not pay for that way's first use.
const screen = Image.getContext('2d', {alpha: false});
screen.putImageData(new ImageData(new Uint8ClampedArray(4 * Image.width * Image.height).fill(255),
                                  Image.width, Image.height), 0, 0);

const input = new InputQueue(document, () =>
  [Button1, Button2, [RedButton, GreenButton, BlueButton].find((b) => b.checked) || RedButton,
   EditCoor, EditAlfa, EditBeta, ShowPanel, SavePicture, CopyLink, FullScreen]
    .filter((c) => !c.disabled && !c.hidden && !c.closest('[hidden]')));

let worker = null;
let drawing = false;
let starting = null;  // the parameters of the Start that runs, until its first repaint reaches the screen
let shown = null;     // the parameters of the drawing that the raster holds

// The texts and the axis of a view, as the address carries them: ?axis=red&coordinate=128&...
const linkNames = {coordinate: EditCoor, horizontal: EditAlfa, vertical: EditBeta};

function currentView() {
  return {axis: Object.keys(AxisButtons).find((axis) => AxisButtons[axis].checked) || 'red',
          coordinate: EditCoor.value, horizontal: EditAlfa.value, vertical: EditBeta.value};
}

// A link's view goes into the boxes as if typed; what it lacks or names wrongly keeps its default.
// True when it named anything, so that the view is drawn once the engine is ready.
function openLink() {
  const link = new URLSearchParams(location.search);
  let named = false;
  for (const [name, edit] of Object.entries(linkNames)) {
    if (!link.has(name)) continue;
    edit.value = link.get(name);
    named = true;
  }
  const axis = AxisButtons[(link.get('axis') || '').toLowerCase()];
  if (axis) {
    axis.checked = true;
    named = true;
  }
  return named;
}

function showView(view) {
  const address = new URL(location.href);
  address.search = new URLSearchParams(view).toString();
  try {
    history.replaceState(history.state, '', address);
  } catch {
    // A page opened from disk may keep its address; the view then has no link, and nothing else is lost.
  }
}

function say(text) {
  ToolsStatus.textContent = text;
}

// The raster as a PNG, named by the parameters of the drawing it holds.
function savePicture() {
  const name = shown ? ['ormelin', shown.axis, shown.coordinate, shown.horizontal, shown.vertical]
    .map((part) => part.replace(/[^0-9A-Za-z.+-]/g, '_') || '_').join('-') : 'ormelin';
  Image.toBlob((png) => {
    if (!png) return say('The picture could not be saved.');
    const download = document.createElement('a');
    download.href = URL.createObjectURL(png);
    download.download = `${name}.png`;
    download.click();
    setTimeout(() => URL.revokeObjectURL(download.href), 60000);
  }, 'image/png');
}

async function copyLink() {
  try {
    await navigator.clipboard.writeText(location.href);
    say('The link is copied.');
  } catch {
    // No clipboard for this page (a file, an old browser): the link is shown to be copied by hand.
    say(`Copy this link: ${location.href}`);
  }
}

function showPanel(shownNow) {
  ControlPanel.hidden = !shownNow;
  ShowPanel.hidden = shownNow;
  (shownNow ? Button1.disabled ? Button2 : Button1 : ShowPanel).focus();
  fitPicture();
}

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch((error) => say(`Full screen is refused: ${error.message}`));
}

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
  starting = currentView();
  showView(starting);
  worker.postMessage({type: 'start', alfa: EditAlfa.value, beta: EditBeta.value, coor: EditCoor.value,
                      red: RedButton.checked, green: GreenButton.checked, blue: BlueButton.checked});
}

// Ends the program: the view window goes first, then the panel; the page says how to start again.
function Exit() {
  Draw3D.hidden = true;
  worker?.terminate();
  worker = null;
  ControlPanel.hidden = true;
  ShowPanel.hidden = true;
  control('Tools').hidden = true;
  if (document.fullscreenElement) document.exitFullscreen();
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
    performance.mark('ready');  // Start enabled, for the benchmark and the browser's own tools
    Button1.disabled = false;
    SavePicture.disabled = false;
    if (document.activeElement === document.body) Button1.focus();
    if (data.message) showError(data.message);
    else if (drawLink) Rez_RGB();
    break;
  case 'repaint':
    if (starting) [shown, starting] = [starting, null];
    screen.putImageData(new ImageData(new Uint8ClampedArray(data.pixels), data.width, data.height),
                        data.left, data.top);
    break;
  case 'done':
    drawing = false;
    starting = null;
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
  starting = null;
  Image.setAttribute('aria-busy', 'false');
  input.drop();
  showError(event.message || 'The drawing stopped');
}

const drawLink = openLink();

// The worker of this page's build: asked for with the version this script was loaded with, or, in the
// single file ormelin.html, made from the source written into the page, which a file on disk needs.
try {
  const inline = control('WorkerSource');
  worker = new Worker(inline ? URL.createObjectURL(new Blob([inline.textContent], {type: 'text/javascript'}))
                             : 'worker.js' + new URL(document.currentScript.src).search);
  worker.onmessage = onMessage;
  worker.onerror = onError;
} catch (error) {
  cannotStart(error.message);
}

Button1.addEventListener('click', Rez_RGB);
Button2.addEventListener('click', Exit);
// The view window is the main window: closing it ends the program; closing the panel only hides it.
Draw3D.querySelector('.close').addEventListener('click', Exit);
ControlPanel.querySelector('.close').addEventListener('click', () => showPanel(false));
ShowPanel.addEventListener('click', () => showPanel(true));
SavePicture.addEventListener('click', savePicture);
CopyLink.addEventListener('click', copyLink);
FullScreen.hidden = !document.fullscreenEnabled;
FullScreen.addEventListener('click', toggleFullScreen);
document.addEventListener('fullscreenchange', () => {
  FullScreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  fitPicture();
});
control('Reload').addEventListener('click', () => location.reload());

// Installed, or opened again with no network: the service worker keeps the whole site (sw.js). Only
// the site has it; the single file, opened from disk, has nothing to keep and cannot register one.
if (document.querySelector('link[rel=manifest]') && 'serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'}).catch(() => {
    // Without it (a private window, a host without HTTPS) the page works as before, online.
  });
}
