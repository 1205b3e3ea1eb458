// The site's server (serve.mjs, as scripts/serve-web.sh runs it) against raw requests, sent byte for
// byte over a socket so that nothing mends them on the way: each is answered, and the request after it
// is served. No browser; only 127.0.0.1.
//   node serve.test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawn, execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, symlinkSync, truncateSync, writeFileSync} from 'node:fs';
import {connect} from 'node:net';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const index = '<!doctype html><html lang="en"><title>Ormelin</title><canvas></canvas></html>\n';
// One file of each kind the site holds, with the type it must be sent as.
const files = {
  'ormelin-engine.wasm': ['application/wasm', Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0])],
  'manifest.webmanifest': ['application/manifest+json', '{"name": "Ormelin"}\n'],
  'icons/icon-192.png': ['image/png', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])],
  'icon.svg': ['image/svg+xml', '<svg xmlns="http://www.w3.org/2000/svg"/>\n'],
  'page.js': ['text/javascript; charset=utf-8', 'export {};\n'],
  'style.css': ['text/css; charset=utf-8', 'body {}\n'],
  'index.html': ['text/html; charset=utf-8', index],
  'ormelin.zip': ['application/zip', Buffer.from('PK\x05\x06' + '\0'.repeat(18), 'latin1')],
  'turning-cube.webp': ['image/webp', 'RIFF\0\0\0\0WEBP'],
  notes: ['application/octet-stream', 'no suffix\n'],
};

let folder,
  site,
  child,
  port,
  errors = '';
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'ormelin-serve-'));
  site = join(folder, 'site');
  for (const [name, [, body]] of Object.entries(files)) {
    mkdirSync(dirname(join(site, name)), {recursive: true});
    writeFileSync(join(site, name), body);
  }
  mkdirSync(join(site, 'sub'));
  writeFileSync(join(site, 'sub', 'index.html'), 'the folder sub\n');
  // Outside the site, beside it: reached by links in the site and by .. in the path.
  mkdirSync(join(folder, 'outside'));
  writeFileSync(join(folder, 'outside', 'secret.txt'), 'not to be served\n');
  symlinkSync('../outside/secret.txt', join(site, 'leak.txt'));
  symlinkSync('../outside', join(site, 'linked'));
  symlinkSync('style.css', join(site, 'same.css'));
  execFileSync('mkfifo', [join(site, 'pipe.html')]);
  // Sparse: a file too large to read whole, the server's own fault to answer with a 500.
  writeFileSync(join(site, 'huge.bin'), '');
  truncateSync(join(site, 'huge.bin'), 3 * 2 ** 30);

  child = spawn(process.execPath, [join(here, 'serve.mjs'), site, '0'], {stdio: ['ignore', 'pipe', 'pipe']});
  child.stderr.on('data', (data) => {
    errors += data;
  });
  port = await new Promise((done, fail) => {
    let out = '';
    child.stdout.on('data', (data) => {
      out += data;
      const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (found) done(Number(found[1]));
    });
    child.on('exit', (code) => fail(new Error(`serve.mjs ended (${code}) before it listened: ${errors}`)));
  });
});
after(() => {
  child?.kill();
  if (folder) rmSync(folder, {recursive: true, force: true});
});

// Sends BYTES on a connection of its own and reads until the server closes it (or 5 s pass); the
// answer's status, headers (lower-case names) and body, or a status of null for no answer at all.
function raw(bytes) {
  return new Promise((done, fail) => {
    const socket = connect(port, '127.0.0.1');
    const chunks = [];
    const finish = () => {
      socket.destroy();
      const data = Buffer.concat(chunks);
      const split = data.indexOf('\r\n\r\n');
      if (data.length === 0) return done({status: null, headers: {}, body: data});
      if (split < 0) return fail(new Error(`no whole answer, only ${JSON.stringify(data.toString('latin1'))}`));
      const [line, ...fields] = data.subarray(0, split).toString('latin1').split('\r\n');
      const headers = Object.fromEntries(
        fields.map((field) => {
          const colon = field.indexOf(':');
          return [field.slice(0, colon).toLowerCase(), field.slice(colon + 1).trim()];
        }),
      );
      done({status: Number(line.split(' ')[1]), headers, body: data.subarray(split + 4)});
    };
    const timer = setTimeout(finish, 5000);
    socket.on('data', (data) => chunks.push(data));
    socket.on('end', () => {
      clearTimeout(timer);
      finish();
    });
    socket.on('error', () => {
      clearTimeout(timer);
      finish();
    });
    socket.write(Buffer.from(bytes, 'latin1'));
  });
}
const get = (target, headers = 'Host: 127.0.0.1\r\n') =>
  `GET ${target} HTTP/1.1\r\n${headers}Connection: close\r\n\r\n`;

// Whatever came before, the server is still there and serves the page.
async function stillServes() {
  const answer = await raw(get('/'));
  assert.equal(answer.status, 200);
  assert.equal(answer.body.toString(), index);
}

test('each file of the site is served whole, with its type and the headers every answer has', async () => {
  for (const [name, [type, body]] of Object.entries(files)) {
    const answer = await raw(get(`/${name}`));
    assert.equal(answer.status, 200, name);
    assert.equal(answer.headers['content-type'], type, name);
    assert.equal(answer.headers['x-content-type-options'], 'nosniff', name);
    assert.equal(answer.headers['cache-control'], 'no-cache', name);
    assert.deepEqual(answer.body, Buffer.from(body), name);
  }
  const head = await raw(`HEAD /icons/icon-192.png HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], '8');
  assert.equal(head.body.length, 0);
});

// Raw request, status, and what else the answer must hold.
const requests = [
  // Escapes that do not decode, and a NUL once decoded.
  ['GET /%', 400],
  ['GET /%E0%A4%A', 400],
  ['GET /%C0%AE%C0%AE/', 400],
  ['GET /%zz', 400],
  ['GET /index.html%00.png', 400],
  // Targets that are not paths in this site's form.
  ['GET //[', 400],
  ['GET http://x:99999/', 400],
  ['GET http:///index.html', 400],
  ['GET http://user@127.0.0.1/', 400],
  ['GET ftp://127.0.0.1/', 400],
  ['GET *', 400],
  ['GET http://127.0.0.1:8080/style.css', 200, {'content-type': 'text/css; charset=utf-8'}],
  ['GET /sub/', 200, {'content-type': 'text/html; charset=utf-8'}],
  ['GET /page.js?v=2', 200, {'content-type': 'text/javascript; charset=utf-8'}],
  // Hosts: malformed, a port out of range, two of them, none in HTTP/1.1 (HTTP/1.0 needs none).
  [get('/', 'Host: [\r\n'), 400],
  [get('/', 'Host: x:99999\r\n'), 400],
  [get('/', 'Host: a b\r\n'), 400],
  [get('/', 'Host: [::1]:8080\r\n'), 200],
  [get('/', 'Host: a\r\nHost: b\r\n'), 400],
  [get('/', ''), 400],
  ['GET / HTTP/1.0\r\n\r\n', 200],
  // Outside the site: by .., raw or escaped, and by links in it; and what is not a regular file.
  ['GET /../outside/secret.txt', 404],
  ['GET /%2e%2e/outside/secret.txt', 404],
  ['GET /sub/..%2f..%2foutside%2fsecret.txt', 404],
  ['GET /%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd', 404],
  ['GET /leak.txt', 404],
  ['GET /linked/secret.txt', 404],
  ['GET /same.css', 200],
  ['GET /pipe.html', 404],
  ['GET /sub', 404],
  ['GET /nothing.html', 404],
  // Only GET and HEAD.
  ...['POST', 'PUT', 'DELETE', 'PATCH', 'OPTIONS', 'TRACE', 'PROPFIND'].map((method) => [
    `${method} /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello`,
    405,
    {allow: 'GET, HEAD'},
  ]),
  ['OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n', 405, {allow: 'GET, HEAD'}],
  // What the parser refuses itself: too long, and not HTTP.
  [`GET /${'a'.repeat(20 * 1024)}`, 431],
  [get('/', `Host: 127.0.0.1\r\nX-Long: ${'b'.repeat(20 * 1024)}\r\n`), 431],
  ['GET / HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n', 400],
  ['\x00\x01\x02 nonsense\r\n\r\n', 400],
  // A body that breaks off unreadable once the answer is under way: the connection is closed, unanswered.
  ['GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n', null],
].map(([request, ...rest]) => [request.includes('\r\n') ? request : get(request.slice(4)), ...rest]);

test('every raw request is answered, and the next one is served', async () => {
  for (const [request, status, headers = {}] of requests) {
    const shown = JSON.stringify(request.length > 80 ? request.slice(0, 80) + '…' : request);
    const answer = await raw(request);
    assert.equal(answer.status, status, shown);
    if (status !== null) assert.equal(answer.headers['x-content-type-options'], 'nosniff', shown);
    for (const [name, value] of Object.entries(headers)) assert.equal(answer.headers[name], value, shown);
    if (status !== 200) assert.doesNotMatch(answer.body.toString(), /not to be served/, shown);
    await stillServes();
  }
});

test('a fault while answering is logged and answered with 500, and the server goes on', async () => {
  const answer = await raw(get('/huge.bin'));
  assert.equal(answer.status, 500);
  assert.equal(answer.headers['x-content-type-options'], 'nosniff');
  await stillServes();
  assert.match(errors, /GET "\/huge\.bin"/);
  assert.equal(child.exitCode, null);
});
