// The player's sweeps against ormelin-render's: for each row, the same frames with the same values
// (each value's text read back as a double), or both refusing it.
//   ORMELIN_RENDER=build/ormelin-render node sweep.test.mjs
// ORMELIN_EMULATOR, when set, is the command a cross build's renderer runs under.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {readSweep, sweepText} from '../player.js';

const rows = [
  // name, from, to, step
  ['horizontal', '1', '40', '1'],
  ['horizontal', '0', '1', '0.1'], // 0.30000000000000004 and 0.7999999999999999 among them
  ['horizontal', '1', '0', '-0.25'],
  ['horizontal', '-0.5', '0.5', '0.5'], // -0.5 + 1 × 0.5 is +0
  ['horizontal', '5', '5', '-3'], // FROM = TO: one frame, whatever the step
  ['vertical', '-90', '90', '7'], // the last value, 85, short of TO
  ['vertical', '0.1', '0.3', '0.1'], // 0.1 + 2 × 0.1 passes 0.3
  ['horizontal', '1e-7', '3e-7', '1e-7'],
  ['horizontal', '1e300', '1.0000000000000002e300', '1e284'],
  ['coordinate', '0', '255', '17'],
  ['coordinate', '300', '-300', '-100'],
  // Refused by both.
  ['horizontal', '1', '2', '0'],
  ['horizontal', '2', '1', '1'],
  ['horizontal', '1e20', '1e21', '1'],
  ['horizontal', '0', '1e6', '0.001'], // more than 100000 frames
  ['coordinate', '0', '10', '0.5'],
  ['coordinate', '0', '1e16', '1e15'], // past 2^53
  ['horizontal', '+1', '2', '1'],
  ['horizontal', '1', 'x', '1'],
  ['horizontal', '0x10', '20', '1'],
  ['horizontal', ' 1', '2', '1'],
  ['horizontal', 'inf', '2', '1'],
];

test("every sweep has the renderer's frames and values, or is refused as the renderer refuses it", async (t) => {
  for (const [name, from, to, step] of rows) {
    await t.test(`${name} ${from} ${to} ${step}`, async () => {
      const wanted = await renderer(name, from, to, step);
      const sweep = readSweep(name, from, to, step, '12');
      if (wanted === null) {
        assert.ok(sweep.reason, `the page plays ${sweep.frames} frames where the renderer refuses`);
        return;
      }
      assert.equal(sweep.reason, undefined, sweep.reason);
      assert.equal(sweep.frames, wanted.length, 'the number of frames');
      for (const [k, value] of wanted.entries()) {
        const text = sweepText(sweep, k);
        // The coordinate line shows the low eight bits the drawing keeps.
        const read = name === 'coordinate' ? Number(((BigInt(text) % 256n) + 256n) % 256n) : Number(text);
        assert.ok(Object.is(read, value), `frame ${k}: the page's ${text}, the renderer's ${value}`);
      }
    });
  }
});

// The values the renderer reads, frame by frame, from the parameter lines it prints, or null when it
// refuses the sweep. The frames go to a scratch folder's numbered PPMs, removed after.
async function renderer(name, from, to, step) {
  const folder = mkdtempSync(join(tmpdir(), 'ormelin-sweep-'));
  try {
    const [program, ...first] = [
      ...(process.env.ORMELIN_EMULATOR || '').split(' ').filter(Boolean),
      process.env.ORMELIN_RENDER,
    ];
    const {code, stderr} = await new Promise((done, fail) => {
      execFile(
        program,
        [...first, '--sweep', name, from, to, step, '-o', join(folder, 'f-%d.ppm')],
        {maxBuffer: 64 << 20},
        (error, stdout, output) => {
          // An exit status is the renderer's answer; anything else (not started, killed) is no answer.
          if (error && typeof error.code !== 'number') fail(error);
          else done({code: error ? error.code : 0, stderr: output});
        },
      );
    });
    if (code === 2) return null;
    const field = {horizontal: 2, vertical: 3, coordinate: 4}[name];
    const values = [];
    for (const line of stderr.split('\n')) {
      const match = /^frame (\d+): horizontal (\S+) vertical (\S+) coordinate (\S+) axis \w+$/.exec(line);
      if (match) values[Number(match[1])] = Number(match[field]);
    }
    return values;
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}
