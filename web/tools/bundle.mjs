// The browser edition's build step, run by CMake: the page's staged files made into what is handed out.
//   node bundle.mjs site STAGE SITE             the folder for a web host, versioned by its content
//   node bundle.mjs single STAGE ENGINE OUT     the whole program in one HTML file (ENGINE: the engine
//                                               built with its WebAssembly inside, a classic script)
//   node bundle.mjs zip SITE OUT FOLDER [FILE...]
//                                               SITE as a zip archive holding FOLDER/, and each FILE
//                                               beside it (the single file, which the folder's page
//                                               names when it is opened from disk)
//
// The site's version is one hash over every staged file, its name and its bytes. The page asks for
// every other file with ?v=VERSION, the service worker keeps them in a cache of that name and checks
// each against its digest, and the engine carries the version to refuse a worker of another build:
// files of two builds never meet in one running page, and a new build replaces the old one whole. The
// modules' imports of each other are versioned too, so that a module is never loaded under two names.
import {createHash} from 'node:crypto';
import {mkdirSync, readdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {basename, dirname, join, relative, sep} from 'node:path';
import {deflateRawSync} from 'node:zlib';

const mark = '@ORMELIN_BUILD@';

function fail(message) {
  console.error(`bundle.mjs: ${message}`);
  process.exit(1);
}

// The files under a folder, by their paths relative to it with forward slashes, in byte order.
function filesUnder(root) {
  const found = [];
  const walk = (folder) => {
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) walk(path);
      else found.push(relative(root, path).split(sep).join('/'));
    }
  };
  walk(root);
  return found.sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
}

// Replaces the one mark that must be there, and no more.
function replaceOnce(text, what, by, file) {
  const parts = text.split(what);
  if (parts.length !== 2) fail(`${file}: ${what} is there ${parts.length - 1} times, not once`);
  return parts[0] + by + parts[1];
}

// An import of another of the site's modules, one a line: import NAME from './FILE'; or
// import {NAME, ...} from './FILE';
const importLine = /^(import\s+(?:[\w$]+|\{[^}]*\})\s+from\s+')\.\/([^']+)(';)$/gm;

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function site(stage, out) {
  const names = filesUnder(stage);
  for (const needed of ['index.html', 'sw.js', 'manifest.webmanifest', 'ormelin-engine.js', 'ormelin-engine.wasm'])
    if (!names.includes(needed)) fail(`${needed} is not in ${stage}`);
  const contents = new Map(names.map((name) => [name, readFileSync(join(stage, name))]));
  const hash = createHash('sha256');
  for (const [name, bytes] of contents) hash.update(`${name}\0${bytes.length}\0`).update(bytes);
  const version = hash.digest('hex').slice(0, 16);
  const versioned = (name) => `${name}?v=${version}`;

  // The page's own references to the site's files; any other relative one is a file left out.
  const page = contents
    .get('index.html')
    .toString('utf8')
    .replace(/(<(?:link|script|img|source)\b[^>]*?\s(?:href|src)=")([^"]*)"/g, (all, before, url) => {
      if (/^(?:[a-z][a-z0-9+.-]*:|#|\/\/)/i.test(url)) return all;
      if (!contents.has(url)) fail(`index.html refers to ${url}, which is not in the site`);
      return `${before}${versioned(url)}"`;
    });
  const manifest = JSON.parse(contents.get('manifest.webmanifest'));
  for (const icon of manifest.icons) {
    if (!contents.has(icon.src)) fail(`the manifest's icon ${icon.src} is not in the site`);
    icon.src = versioned(icon.src);
  }
  const written = new Map(contents);
  for (const name of names.filter((name) => name.endsWith('.js') && name !== 'sw.js' && name !== 'worker.js')) {
    const text = contents.get(name).toString('utf8');
    const imported = text.replace(importLine, (all, before, path, after) => {
      if (!contents.has(path)) fail(`${name} imports ${path}, which is not in the site`);
      return `${before}./${versioned(path)}${after}`;
    });
    if (imported !== text) written.set(name, Buffer.from(imported));
  }
  // The worker is one classic script, which loads the engine with the worker's own version.
  const read = (name) => contents.get(name).toString('utf8');
  written.set('worker.js', Buffer.from(`importScripts('ormelin-engine.js' + location.search);\n${workerScript(read)}`));
  written.set('index.html', Buffer.from(page));
  written.set('manifest.webmanifest', Buffer.from(`${JSON.stringify(manifest, null, 2)}\n`));
  written.set(
    'ormelin-engine.js',
    Buffer.from(replaceOnce(written.get('ormelin-engine.js').toString('utf8'), mark, version, 'ormelin-engine.js')),
  );
  // The page first: the service worker falls back to it for navigations.
  const kept = ['index.html', ...names.filter((name) => name !== 'index.html' && name !== 'sw.js')].map((name) => [
    name === 'index.html' ? name : versioned(name),
    sha256(written.get(name)),
  ]);
  let worker = replaceOnce(contents.get('sw.js').toString('utf8'), `'${mark}'`, `'${version}'`, 'sw.js');
  worker = replaceOnce(worker, `'@ORMELIN_FILES@'`, JSON.stringify(kept), 'sw.js');
  written.set('sw.js', Buffer.from(worker));

  // A new folder in place of the old one, so that no file of an earlier build stays behind.
  const next = `${out}.new`;
  rmSync(next, {recursive: true, force: true});
  for (const [name, bytes] of written) {
    mkdirSync(dirname(join(next, name)), {recursive: true});
    writeFileSync(join(next, name), bytes);
  }
  rmSync(out, {recursive: true, force: true});
  renameSync(next, out);
}

// Text put inside an element of the page must not end that element early.
function inline(text, element, file) {
  if (element === 'script') text = text.replace(/<\/script/gi, '<\\/script');
  if (new RegExp(`</${element}|<!--`, 'i').test(text)) fail(`${file} cannot be put inside <${element}>`);
  return text;
}

// Modules made one script: each module's body in a function of its own, in the order the browser runs
// them (a module after those it imports), its imports read from the modules before it and its exports
// handed on, so that no two modules' names meet. `given` holds modules already there by their files.
// Each export names one thing (export const NAME = ..., export function NAME, export class NAME,
// export default NAME;), as this page's modules do.
function asOneScript(read, entry, given = {}) {
  const order = [],
    seen = new Set(Object.keys(given));
  const visit = (file) => {
    if (seen.has(file)) return;
    seen.add(file);
    for (const [, , path] of read(file).matchAll(importLine)) visit(path);
    order.push(file);
  };
  visit(entry);
  const parts = Object.entries(given).map(([file, value]) => `modules[${JSON.stringify(file)}] = ${value};`);
  for (const file of order) {
    const exported = [];
    let body = read(file).replace(importLine, (all, before, path) => {
      const [, names] = /^import\s+(\S.*?)\s+from/.exec(before);
      const from = `modules[${JSON.stringify(path)}]`;
      return names.startsWith('{')
        ? `const ${names.replace(/\s+as\s+/g, ': ')} = ${from};`
        : `const ${names} = ${from}.default;`;
    });
    body = body.replace(/^export\s+(?:const|let|class|function|async\s+function)\s+([\w$]+)/gm, (all, name) => {
      exported.push(name);
      return all.replace(/^export\s+/, '');
    });
    body = body.replace(/^export\s+default\s+([\w$]+);$/gm, (all, name) => {
      exported.push(`default: ${name}`);
      return '';
    });
    const left = /^\s*(?:import|export)\b(?!\.meta)|\bimport\s*\(/m.exec(body);
    if (left) fail(`${file}: an import or export that cannot be made part of one script: ${left[0]}`);
    parts.push(
      `modules[${JSON.stringify(file)}] = (() => {\n'use strict';\n${body}\nreturn {${exported.join(', ')}};\n})();`,
    );
  }
  return `{\nconst modules = {};\n${parts.join('\n')}\n}\n`;
}

// The worker and the protocol it imports as one classic script, which finds the engine (a classic
// script too) loaded in front of it. As a module worker, WebKitGTK's page crashed now and then while
// a Start drew; as a classic one it has not.
function workerScript(read) {
  const worker = asOneScript(read, 'worker.js', {'ormelin-engine.js': '{default: OrmelinEngine}'});
  if (worker.includes('import.meta')) fail('the worker cannot know its own address as a classic script');
  return worker;
}

function single(stage, engine, out) {
  const read = (name) => readFileSync(join(stage, name), 'utf8');
  let page = read('index.html');
  let entry = null;
  page = page.replace(/<script type="module" src="([^"]+)"><\/script>\n?/g, (all, src) => {
    if (entry) fail('index.html has more than one module to start with');
    entry = src;
    return '';
  });
  if (!entry) fail('index.html starts no module');
  page = page.replace(
    /<link\b[^>]*\srel="stylesheet"[^>]*\shref="([^"]+)"[^>]*>/g,
    (all, href) => `<style>\n${inline(read(href), 'style', href)}</style>`,
  );
  page = page.replace(
    /<link\b[^>]*\srel="icon"[^>]*\shref="([^"]+)"[^>]*>/g,
    (all, href) => `<link rel="icon" href="data:image/svg+xml;base64,${Buffer.from(read(href)).toString('base64')}">`,
  );
  // Installing needs a web host; the file is opened, not installed.
  page = page.replace(/<link\b[^>]*\srel="(?:manifest|apple-touch-icon)"[^>]*>\n?/g, '');
  const fetched = /<(?:link|script|img|source|iframe)\b[^>]*\s(?:href|src)="(?!data:|#)([^"]*)"/i.exec(page);
  if (fetched) fail(`the single file would still fetch ${fetched[1]}`);
  // The worker's source, engine first: the page starts it from a Blob URL.
  const workerSource = `${replaceOnce(readFileSync(engine, 'utf8'), mark, '', engine)}\n${workerScript(read)}`;
  const body = [
    `<script type="text/plain" id="WorkerSource">\n${inline(workerSource, 'script', 'the worker')}</script>`,
    `<script type="module">\n${inline(asOneScript(read, entry), 'script', entry)}</script>`,
  ].join('\n');
  page = replaceOnce(page, '</body>', `${body}\n</body>`, 'index.html');
  writeFileSync(out, page);
}

// zlib's CRC-32, which node's zlib offers only from node 20.15 on.
const crcTable = Array.from({length: 256}, (_, n) => {
  for (let k = 0; k < 8; ++k) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
  return n >>> 0;
});
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// A plain zip (deflated entries, no extra fields), dated at a fixed time, so that the same site gives
// the same bytes.
function zip(folder, out, top, ...besides) {
  const local = [],
    central = [];
  let offset = 0;
  const dosTime = 0,
    dosDate = ((2026 - 1980) << 9) | (12 << 5) | 16; // 2026-12-16, the release's date
  const entries = [
    ...filesUnder(folder).map((name) => [`${top}/${name}`, join(folder, name)]),
    ...besides.map((file) => [basename(file), file]),
  ];
  for (const [name, file] of entries) {
    const data = readFileSync(file);
    const packed = deflateRawSync(data, {level: 9});
    const path = Buffer.from(name);
    const fields = (header) => {
      header.writeUInt16LE(20, 4); // version needed: deflate
      header.writeUInt16LE(0x0800, 6); // names in UTF-8
      header.writeUInt16LE(8, 8);
      header.writeUInt16LE(dosTime, 10);
      header.writeUInt16LE(dosDate, 12);
      header.writeUInt32LE(crc32(data), 14);
      header.writeUInt32LE(packed.length, 18);
      header.writeUInt32LE(data.length, 22);
      header.writeUInt16LE(path.length, 26);
    };
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    fields(head);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    fields(entry.subarray(2)); // the central entry has "version made by" in front
    entry.writeUInt16LE((3 << 8) | 20, 4); // made on Unix, so that the mode below is read
    entry.writeUInt32LE((0o100644 << 16) >>> 0, 38); // a plain file, rw-r--r--
    entry.writeUInt32LE(offset, 42);
    local.push(head, path, packed);
    central.push(entry, path);
    offset += head.length + path.length + packed.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(central.length / 2, 8);
  end.writeUInt16LE(central.length / 2, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  writeFileSync(out, Buffer.concat([...local, directory, end]));
}

const [command, ...operands] = process.argv.slice(2);
// Each command with its least and most operands.
const commands = {site: [site, 2, 2], single: [single, 3, 3], zip: [zip, 3, Infinity]};
if (!commands[command] || operands.length < commands[command][1] || operands.length > commands[command][2])
  fail('usage: bundle.mjs site STAGE SITE | single STAGE ENGINE OUT | zip SITE OUT FOLDER [FILE...]');
commands[command][0](...operands);
