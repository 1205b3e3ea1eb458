// The line under the tools beside the picture, where Save picture, Copy link and Full screen say
// what came of them.
import {control} from './controls.js';

const statusLine = control('ToolsStatus');

export function say(text) {
  statusLine.textContent = text;
}
