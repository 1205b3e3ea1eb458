// The program in the page: the control panel and the view window, Start and Exit, the error box. The
// drawing runs in a worker; the page shows each repaint's rectangle on the canvas as it arrives, or,
// with Slow Start, one every 40 ms. Around the windows: the picture fitted to the screen, saved, shared
// by a link, and shown full screen; the Explore panel's sliders and player, which draw in the same
// worker and show each picture whole.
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
const Explore = control('Explore'), Slow = control('Slow');
const SlideAlfa = control('SlideAlfa'), SlideBeta = control('SlideBeta'), SlideCoor = control('SlideCoor');
const Preset = control('Preset'), SweepName = control('SweepName'), SweepFrom = control('SweepFrom');
const SweepTo = control('SweepTo'), SweepStep = control('SweepStep'), SweepFps = control('SweepFps');
const StepBack = control('StepBack'), PlayPause = control('PlayPause'), StepForward = control('StepForward');
const Loop = control('Loop'), PlayerFrame = control('PlayerFrame'), PlayerMessage = control('PlayerMessage');

// The raster on the screen: opaque, and white until the first repaint, put there the way every
// repaint is put, so that the first Start does not pay for that way's first use.
const screen = Image.getContext('2d', {alpha: false});
screen.putImageData(new ImageData(new Uint8ClampedArray(4 * Image.width * Image.height).fill(255),
                                  Image.width, Image.height), 0, 0);

const input = new InputQueue(document, () =>
  [Button1, Button2, [RedButton, GreenButton, BlueButton].find((b) => b.checked) || RedButton,
   EditCoor, EditAlfa, EditBeta, ShowPanel, SavePicture, CopyLink, FullScreen, control('ExploreCaption'),
   ...Explore.querySelectorAll('.explore-body input, .explore-body select, .explore-body button')]
    .filter((c) => !c.disabled && !c.closest('[hidden]') && !c.closest('details:not([open]) > .explore-body')),
// Exit and the view window's close box end the program at once while a slow Start is shown: the
// drawing itself has long ended, and only its showing is drawn out. Their clicks pass, and Enter or
// Space on Exit; any other key waits.
(event) => slowShow !== null && event.target instanceof Element && event.target.closest('#Button2, #Draw3D .close') !== null &&
           (!event.type.startsWith('key') || event.key === 'Enter' || event.key === ' '));

let worker = null;
let drawing = false;
let starting = null;  // the parameters of the Start that runs, until its first repaint reaches the screen
let shown = null;     // the parameters of the drawing that the raster holds
let slowShow = null;  // a slow Start's repaints and end still to be shown, while it is shown

// The edit boxes by the names the address gives them (?axis=red&coordinate=128&...), which are also
// the renderer's names of the parameters a sweep takes.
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
  if (!ErrorBox.open) ErrorBox.showModal();
}

// The three texts and the radio buttons' states, as the engine takes them.
function panelTexts() {
  return {alfa: EditAlfa.value, beta: EditBeta.value, coor: EditCoor.value,
          red: RedButton.checked, green: GreenButton.checked, blue: BlueButton.checked};
}

function Rez_RGB() {
  if (drawing || !worker) return;
  drawing = true;
  player.interrupt();
  sliders.waiting = false;  // Start draws the boxes' texts as they are now
  Image.setAttribute('aria-busy', 'true');
  input.begin();
  starting = currentView();
  showView(starting);
  if (Slow.checked) slowShow = [];
  worker.postMessage({type: 'start', ...panelTexts()});
}

// A whole picture from the worker, put on the screen at once.
function showWhole(pixels) {
  if (pixels) screen.putImageData(new ImageData(new Uint8ClampedArray(pixels), Image.width, Image.height), 0, 0);
}

// A slider's drawing: what Start draws for the boxes' texts, never while Start draws.
const sliders = new Sliders([[SlideAlfa, EditAlfa, control('SlideAlfaValue')], [SlideBeta, EditBeta, control('SlideBetaValue')],
                             [SlideCoor, EditCoor, control('SlideCoorValue')]], {
  draw() {
    player.interrupt();
    worker?.postMessage({type: 'picture', view: currentView(), ...panelTexts()});
  },
  settled(message) {
    if (drawing) return;  // a Start has begun since: it shows its own picture and error
    showView(currentView());
    if (message) showError(message);
  },
});

// The player's frames: the sweep its boxes describe, with the panel's other texts and its axis.
const sweepNames = {horizontal: 'alfa', vertical: 'beta', coordinate: 'coor'};
const player = new Player({
  draw(k, text, generation) {
    worker?.postMessage({type: 'frame', k, generation, ...player.texts, [sweepNames[player.sweep.name]]: text});
  },
  show(k, {pixels, message, text}) {
    showWhole(pixels);
    linkNames[player.sweep.name].value = text;
    sliders.followAll();
    shown = currentView();
    if (message) PlayerMessage.textContent = `Frame ${k} (${player.sweep.name} ${text}): ${withFullStop(message)}`;
  },
  changed: showPlayer,
});

function showPlayer() {
  PlayPause.textContent = player.playing ? 'Pause' : 'Play';
  // While it plays, failing frames would each be read out: the message is announced once it stands.
  PlayerMessage.setAttribute('aria-live', player.playing ? 'off' : 'polite');
  const sweep = player.sweep;
  if (!sweep || player.frame < 0) {
    PlayerFrame.textContent = '';
    return;
  }
  const late = player.shownPlaying ? `; late ${player.late} of ${player.shownPlaying} shown` : '';
  PlayerFrame.textContent = `Frame ${player.frame} of 0 to ${sweep.frames - 1}${late}`;
  // The address carries the frame that stands, as after a Start; not every frame played.
  if (!player.playing) showView(currentView());
}

// The sweep in the player's boxes, taken up anew when it or the panel's texts changed.
function takeSweep() {
  const sweep = readSweep(SweepName.value, SweepFrom.value.trim(), SweepTo.value.trim(), SweepStep.value.trim(),
                          SweepFps.value.trim());
  if (sweep.reason) {
    player.reset(null, null);
    showPlayer();
    PlayerMessage.textContent = withFullStop(sweep.reason);
    return false;
  }
  const texts = panelTexts();
  delete texts[sweepNames[sweep.name]];
  const same = player.sweep && JSON.stringify(player.sweep) === JSON.stringify(sweep) &&
               JSON.stringify(player.texts) === JSON.stringify(texts);
  if (!same) {
    if (!player.hasFrames(sweep)) PlayerMessage.textContent = '';  // a message of another sweep's frame
    player.reset(sweep, texts);
  }
  player.loop = Loop.checked;
  return true;
}

function playOrPause() {
  if (player.playing) return player.pause();
  if (drawing || !worker || !takeSweep()) return;
  player.play();
}

function stepFrame(by) {
  if (drawing || !worker || !takeSweep()) return;
  player.step(by);
}

const presets = {
  turn: {name: 'horizontal', from: '1', to: '360', step: '1', fps: '12'},
  cut: {name: 'coordinate', from: '0', to: '255', step: '1', fps: '25', axis: 'blue'},
};

function choosePreset() {
  const preset = presets[Preset.value];
  if (!preset) return;
  [SweepName.value, SweepFrom.value, SweepTo.value, SweepStep.value, SweepFps.value] =
    [preset.name, preset.from, preset.to, preset.step, preset.fps];
  if (preset.axis) AxisButtons[preset.axis].checked = true;
  // Chosen again or anew, an animation starts over.
  player.reset(null, null);
  showPlayer();
  PlayerMessage.textContent = '';
}

// A sweep's box edited by hand: the preset is "Your own" unless the boxes are one of the presets.
function sweepChanged() {
  player.pause();
  const boxes = {name: SweepName.value, from: SweepFrom.value, to: SweepTo.value, step: SweepStep.value, fps: SweepFps.value};
  const match = Object.entries(presets).find(([, preset]) => Object.keys(boxes).every((key) => boxes[key] === preset[key]));
  Preset.value = match ? match[0] : 'own';
}

// Ends the program: the view window goes first, then the panel; the page says how to start again.
function Exit() {
  Draw3D.hidden = true;
  player.interrupt();
  input.drop();
  slowShow = null;
  clearTimeout(slowTimer);
  worker?.terminate();
  worker = null;
  ControlPanel.hidden = true;
  ShowPanel.hidden = true;
  control('Tools').hidden = true;
  Explore.hidden = true;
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

// A slow Start's repaints and its end, one every 40 ms, in their order.
let slowTimer = 0;  // while a repaint of a slow Start stands on the screen
function showSlowly(data) {
  slowShow.push(data);
  if (!slowTimer) showNextSlowly();
}

function showNextSlowly() {
  slowTimer = 0;
  if (slowShow === null || slowShow.length === 0) return;
  const data = slowShow.shift();
  if (data.type === 'done') {
    slowShow = null;
    return present(data);
  }
  present(data);
  slowTimer = setTimeout(showNextSlowly, 40);
}

function onMessage({data}) {
  if (slowShow !== null && (data.type === 'repaint' || data.type === 'done')) return showSlowly(data);
  present(data);
}

function present(data) {
  switch (data.type) {
  case 'ready':
    performance.mark('ready');  // Start enabled, for the benchmark and the browser's own tools
    Button1.disabled = false;
    SavePicture.disabled = false;
    // Their drawings go to the worker, which listens from now on.
    for (const part of Explore.querySelectorAll('fieldset')) part.disabled = false;
    if (document.activeElement === document.body) Button1.focus();
    if (data.message) showError(data.message);
    else if (drawLink) Rez_RGB();
    break;
  case 'picture':
    showWhole(data.pixels);
    if (data.pixels) shown = data.view;
    sliders.drawn(data.message);
    break;
  case 'frame':
    player.received(data.k, data.generation, {pixels: data.pixels, message: data.message,
                                              text: data[sweepNames[player.sweep?.name]]});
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
  slowShow = null;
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

// The Explore panel: open or closed as it was left; the sliders where the boxes' texts put them; the
// player stopped by anything that changes what its frames would be.
try {
  Explore.open = localStorage.getItem('ormelin-explore') === 'open';
} catch {
  // No storage for this page: the panel starts closed.
}
Explore.addEventListener('toggle', () => {
  try {
    localStorage.setItem('ormelin-explore', Explore.open ? 'open' : 'closed');
  } catch {
    // Not kept; nothing else is lost.
  }
  fitPicture();
});
sliders.followAll();
for (const edit of [EditAlfa, EditBeta, EditCoor]) edit.addEventListener('input', () => player.pause());
for (const radio of [RedButton, GreenButton, BlueButton]) radio.addEventListener('change', () => player.pause());
for (const box of [SweepName, SweepFrom, SweepTo, SweepStep, SweepFps]) box.addEventListener('input', sweepChanged);
Preset.addEventListener('change', choosePreset);
PlayPause.addEventListener('click', playOrPause);
StepBack.addEventListener('click', () => stepFrame(-1));
StepForward.addEventListener('click', () => stepFrame(1));
Loop.addEventListener('change', () => { player.loop = Loop.checked; });
document.addEventListener('visibilitychange', () => {
  if (document.hidden) player.pause();  // a hidden page gets no animation frames: every frame would be late
});

// Installed, or opened again with no network: the service worker keeps the whole site (sw.js). Only
// the site has it; the single file, opened from disk, has nothing to keep and cannot register one.
if (document.querySelector('link[rel=manifest]') && 'serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'}).catch(() => {
    // Without it (a private window, a host without HTTPS) the page works as before, online.
  });
}
