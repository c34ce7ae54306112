// A static file server on 127.0.0.1 for the browser tests: each URL prefix
// maps to a directory, and /blank is an empty page of the same origin.
//   const server = await serve({ '/': 'build/web', '/files/': scratchDir });
//   ... server.origin ...; server.close();
// Run as a program, it serves one directory until stopped:
//   node tests/player/web/static_server.mjs build/web [PORT]
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// The file a path names, or null outside every root (longest prefix first).
function fileOf(roots, path) {
  const prefixes = Object.keys(roots).sort((a, b) => b.length - a.length);
  const prefix = prefixes.find((candidate) => path.startsWith(candidate));
  if (prefix === undefined) return null;
  const relative = normalize(decodeURIComponent(path.slice(prefix.length)) || 'index.html');
  if (relative.startsWith('..')) return null;
  return join(roots[prefix], relative);
}

export function serve(roots, port = 0) {
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    if (path === '/blank') return response.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html>');
    const file = fileOf(roots, path);
    try {
      if (file === null) throw new Error('outside the roots');
      const body = await readFile(file);
      const type = TYPES[extname(file)] ?? 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((listening) => {
    server.listen(port, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      listening({ origin, close: () => new Promise((closed) => server.close(closed)) });
    });
  });
}

if (process.argv[1] !== undefined && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  const [directory, port = '8000'] = process.argv.slice(2);
  const { origin } = await serve({ '/': resolve(directory) }, Number(port));
  console.log(`serving ${directory} at ${origin}/`);
}
