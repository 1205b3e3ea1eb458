// A static server for the site on 127.0.0.1: what any web host does with the folder, and no more.
//   node serve.mjs SITE [PORT]   prints the address, serves until stopped
// The tests may give it headers of their own for every file it serves (a Content-Security-Policy, as
// a host of a learning platform sends one).
// Every request is answered: a target or Host it cannot read is a 400, a file outside the site (links
// resolved) or anything but a regular file a 404, a method other than GET and HEAD a 405, and a fault
// of its own a 500, logged on standard error; none of them ends the server.
import {createServer} from 'node:http';
import {isIPv6} from 'node:net';
import {constants} from 'node:fs';
import {open, readlink, realpath} from 'node:fs/promises';
import {extname, join, resolve, sep} from 'node:path';
import {pathToFileURL} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webp': 'image/webp',
  '.ppm': 'image/x-portable-pixmap',
  '.ico': 'image/vnd.microsoft.icon',
  '.txt': 'text/plain; charset=utf-8',
  '.zip': 'application/zip',
};
// On every answer: a browser takes each file for the type it is sent as, never for what it looks like.
const common = {'X-Content-Type-Options': 'nosniff'};
const reasons = {400: 'Bad request', 404: 'Not found', 405: 'Method not allowed', 500: 'Internal server error'};
// The errors that mean there is no such file to serve, rather than a fault of the server.
const missing = new Set(['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG', 'EACCES', 'EPERM']);
// absolute-path ["?" query] (RFC 9112 3.2.1) in RFC 3986's characters: a bracket, space, quote or #
// sent bare makes the target unreadable, as does an escape that does not decode.
const pathForm = /^\/[\w.~!$&'()*+,;=:@/?%-]*$/;
// uri-host [":" port] (RFC 9110 7.2): an IP literal, or a reg-name of unreserved, sub-delims and escapes.
const hostForm = /^(?:\[([0-9A-Fa-f:.]+)\]|(?:[\w.~!$&'()*+,;=-]|%[0-9A-Fa-f]{2})*)(?::(\d*))?$/;

function validHost(host) {
  const parts = hostForm.exec(host);
  return (
    parts !== null &&
    (parts[1] === undefined || isIPv6(parts[1])) &&
    (parts[2] === undefined || parts[2] === '' || Number(parts[2]) <= 65535)
  );
}

// The path the request names, decoded; null when its target, escapes or Host cannot be read. The target
// is taken as sent: an origin-form path, or the absolute form with an http address.
function requestedPath(request) {
  const hosts = request.rawHeaders.filter((_, i) => i % 2 === 0 && request.rawHeaders[i].toLowerCase() === 'host');
  if (
    hosts.length > 1 ||
    (hosts.length === 0 && request.httpVersion === '1.1') ||
    (hosts.length === 1 && !validHost(request.headers.host))
  ) {
    return null;
  }
  let target = request.url;
  if (!target.startsWith('/')) {
    if (!target.toLowerCase().startsWith('http://')) return null;
    const rest = target.slice('http://'.length);
    const end = rest.search(/[/?#]/);
    const authority = end < 0 ? rest : rest.slice(0, end);
    if (authority === '' || !validHost(authority)) return null; // no host, user info, a port past 65535
    target = end < 0 ? '/' : rest[end] === '/' ? rest.slice(end) : '/' + rest.slice(end);
  }
  if (!pathForm.test(target)) return null;
  try {
    const path = decodeURIComponent(target.split('?')[0]);
    return path.includes('\0') ? null : path;
  } catch {
    return null; // a stray %, or escapes that are not UTF-8 (overlong forms included)
  }
}

// Whether FILE is DIR or in it.
function within(dir, file) {
  return file === dir || file.startsWith(dir.endsWith(sep) ? dir : dir + sep);
}

function refuse(response, status, headers = {}) {
  const body = `${reasons[status]}\n`;
  response.writeHead(status, {
    ...common,
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': Buffer.byteLength(body),
    ...headers,
  });
  response.end(body);
}

// The file's contents and type, or null when the site has no such file. The file is opened first and
// then located through its descriptor, so that a link changed in between cannot lead outside.
async function siteFile(root, path) {
  const named = join(root, path.endsWith('/') ? path + 'index.html' : path);
  if (!within(root, named)) return null; // climbs out by its own ..: nothing outside is opened
  let handle;
  try {
    // Non-blocking, so that a FIFO in the site is not waited on, only found to be no file.
    handle = await open(named, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOCTTY);
  } catch (error) {
    if (missing.has(error.code) || error.code === 'EISDIR') return null;
    throw error;
  }
  try {
    const [site, file] = await Promise.all([
      realpath(root),
      readlink(`/proc/self/fd/${handle.fd}`).catch(() => realpath(named)),
    ]);
    const stat = await handle.stat();
    if (!within(site, file) || !stat.isFile()) return null;
    return {body: await handle.readFile(), type: types[extname(named).toLowerCase()] || 'application/octet-stream'};
  } finally {
    await handle.close();
  }
}

// Resolves with the server and its address once it listens; port 0 takes a free one. `headers` are
// sent with every file served. For the tests, hold(path) may return a promise that the answer for that
// path waits for (a slow network).
export function serve(site, port = 0, {headers = {}, hold = () => null} = {}) {
  const root = resolve(site);
  // The Host header is checked here, with the other parts of the request, so that its 400 carries the
  // same headers as every other answer.
  const server = createServer({requireHostHeader: false}, async (request, response) => {
    try {
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        refuse(response, 405, {Allow: 'GET, HEAD'});
        return;
      }
      const path = requestedPath(request);
      if (path === null) {
        refuse(response, 400);
        return;
      }
      await hold(path);
      const file = await siteFile(root, path);
      if (file === null) {
        refuse(response, 404);
        return;
      }
      // no-cache: served again only after asking, so a new build is seen at once, offline copies too.
      response.writeHead(200, {
        ...common,
        'Content-Type': file.type,
        'Content-Length': file.body.length,
        'Cache-Control': 'no-cache',
        ...headers,
      });
      response.end(request.method === 'HEAD' ? undefined : file.body);
    } catch (error) {
      console.error(`serve.mjs: ${request.method} ${JSON.stringify(request.url)}:`, error);
      if (response.headersSent) {
        response.destroy();
      } else {
        refuse(response, 500);
      }
    }
  });
  // A request the parser cannot read (or one too long) gets Node's answer for it, with our headers, and
  // its connection closed; none while another answer is under way on the same connection.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket._httpMessage && error.code !== 'ECONNRESET') {
      const [status, reason] =
        error.code === 'HPE_HEADER_OVERFLOW'
          ? [431, 'Request Header Fields Too Large']
          : error.code === 'ERR_HTTP_REQUEST_TIMEOUT'
            ? [408, 'Request Timeout']
            : [400, 'Bad Request'];
      socket.end(
        `HTTP/1.1 ${status} ${reason}\r\nX-Content-Type-Options: nosniff\r\n` +
          'Content-Length: 0\r\nConnection: close\r\n\r\n',
        () => socket.destroy(),
      );
    } else {
      socket.destroy();
    }
  });
  return new Promise((done) =>
    server.listen(port, '127.0.0.1', () => done({server, address: `http://127.0.0.1:${server.address().port}/`})),
  );
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const {address} = await serve(process.argv[2] || '.', Number(process.argv[3] || 8080));
  console.log(`Ormelin is served at ${address} (Ctrl+C stops it)`);
}
