// The messages between the page and the drawing's worker, by type. The page asks for a Start, a
// slider's picture or a player's frame; the worker answers each Start with its repaints and its end,
// each picture and frame with itself, drawn, and says once that the engine is ready. Every request
// carries the control panel's three texts by their parameters' names (horizontal, vertical, coordinate)
// and the radio buttons' states (red, green, blue), as the engine takes them.

export const MessageType = Object.freeze({
  Start: 'start', // page to worker: draw as Start draws, repaint by repaint
  Picture: 'picture', // page to worker and back: a slider's picture, drawn whole
  Frame: 'frame', // page to worker and back: a player's frame, drawn whole
  Ready: 'ready', // worker to page: the engine is loaded, or the message why it cannot draw
  Repaint: 'repaint', // worker to page: a Start's changed rectangle
  Done: 'done', // worker to page: a Start has ended, with its message when it stopped with one
});

export const startRequest = (texts) => ({type: MessageType.Start, ...texts});
// `view` (the parameters by the address's names) comes back with the picture, so that the page knows
// what the raster holds once it is shown.
export const pictureRequest = (view, texts) => ({type: MessageType.Picture, view, ...texts});
// Frame k of the play `generation`: the swept parameter's text is among `texts`.
export const frameRequest = (k, generation, texts) => ({type: MessageType.Frame, k, generation, ...texts});

export const ready = (message, warmUp) => ({type: MessageType.Ready, message, warmUp});
export const repaint = (pixels, left, top, width, height) => ({
  type: MessageType.Repaint,
  pixels,
  left,
  top,
  width,
  height,
});
// `drawing`: the engine's part of the Start in ms, for the benchmark.
export const done = (message, drawing) => ({type: MessageType.Done, message, drawing});
// A picture or frame request answered: its pixels (null when the drawing left the raster as it was)
// and its message, with the request's own fields to tell it by.
export const drawn = (request, message, pixels) => ({...request, message, pixels});
