// A static server for the site on 127.0.0.1: what any web host does with the folder, and no more.
//   node serve.mjs SITE [PORT]   prints the address, serves until stopped
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {pathToFileURL} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.zip': 'application/zip',
};

// Resolves with the server and its address once it listens; port 0 takes a free one.
export function serve(site, port = 0) {
  const root = resolve(site);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream',
                               'Cache-Control': 'no-cache'});
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('Not found');
    }
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () =>
    done({server, address: `http://127.0.0.1:${server.address().port}/`})));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const {address} = await serve(process.argv[2] || '.', Number(process.argv[3] || 8080));
  console.log(`Ormelin is served at ${address} (Ctrl+C stops it)`);
}
