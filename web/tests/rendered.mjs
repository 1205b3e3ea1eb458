// What ormelin-render (ORMELIN_RENDER) draws for a page's texts, to hold the page's canvas to.
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';

// Its picture (RGB rows) and its message, for the same texts.
export function rendered({horizontal = '30', vertical = '20', coordinate = '128', axis = 'red'}) {
  return new Promise((done, fail) => {
    execFile(
      process.env.ORMELIN_RENDER,
      ['--horizontal', horizontal, '--vertical', vertical, '--coordinate', coordinate, '--axis', axis, '-o', '-'],
      {encoding: 'buffer', maxBuffer: 4 << 20},
      (error, stdout, stderr) => {
        if (error && error.code !== 1) return fail(error);
        const header = 'P6\n500 500\n255\n';
        assert.equal(stdout.subarray(0, header.length).toString('latin1'), header);
        // A line names the parameters as read; the message follows when the drawing failed.
        const lines = stderr
          .toString('utf8')
          .split('\n')
          .filter((line) => line !== '');
        done({
          pixels: stdout.subarray(header.length),
          message: lines.filter((line) => !/^horizontal .* axis \w+$/.test(line)).join('\n'),
        });
      },
    );
  });
}
