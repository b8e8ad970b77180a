// Serves the web build (build-web/site) the way a production server would: compressed (brotli
// or gzip, whichever the browser takes), with the right type for .wasm so the browser can
// compile it while it downloads. Node's standard library only.
//
//   node scripts/web-server.mjs --root build-web/site [--host 127.0.0.1] [--port 8080]
//   node scripts/web-server.mjs --root build-web/site --sizes   # what the page costs to send
//
// Port 0 picks a free one. Once listening it prints "serving http://HOST:PORT/" on one line.
// Only files under the root are served; anything else is a 404.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

function parseArgs(argv) {
  const options = { root: '', host: '127.0.0.1', port: 8080, sizes: false };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
      return argv[++i];
    };
    if (arg === '--root') options.root = value();
    else if (arg === '--host') options.host = value();
    else if (arg === '--port') options.port = Number(value());
    else if (arg === '--sizes') options.sizes = true;
    else throw new Error(`unknown option ${arg}`);
  }
  if (!options.root) throw new Error('--root DIR is required');
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535)
    throw new Error('--port must be 0..65535');
  options.root = path.resolve(options.root);
  return options;
}

// Compressed copies, made once per file version.
const cache = new Map();
function encoded(file, stat, encoding) {
  const key = `${file}\0${encoding}`;
  const hit = cache.get(key);
  if (hit && hit.mtimeMs === stat.mtimeMs && hit.size === stat.size) return hit.body;
  const raw = fs.readFileSync(file);
  const body = encoding === 'br'
    ? zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9 } })
    : encoding === 'gzip' ? zlib.gzipSync(raw, { level: 9 }) : raw;
  cache.set(key, { mtimeMs: stat.mtimeMs, size: stat.size, body });
  return body;
}

function pickEncoding(accept) {
  const offered = String(accept || '').split(',').map((s) => s.trim().split(';')[0]);
  if (offered.includes('br')) return 'br';
  if (offered.includes('gzip')) return 'gzip';
  return 'identity';
}

function resolveUnderRoot(root, urlPath) {
  let relative;
  try {
    relative = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (relative.endsWith('/')) relative += 'index.html';
  const file = path.resolve(root, '.' + relative);
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

function serve(options) {
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = resolveUnderRoot(options.root, request.url);
    let stat = null;
    try {
      stat = file && fs.statSync(file);
    } catch {
      stat = null;
    }
    if (!stat || !stat.isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const type = types[path.extname(file)] || 'application/octet-stream';
    const encoding = pickEncoding(request.headers['accept-encoding']);
    const body = encoded(file, stat, encoding);
    const headers = {
      'Content-Type': type,
      'Content-Length': body.length,
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
    };
    if (encoding !== 'identity') headers['Content-Encoding'] = encoding;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  server.on('error', (error) => {
    console.error(`web-server: ${error.message}`);
    process.exit(1);
  });
  server.listen(options.port, options.host, () => {
    const { port } = server.address();
    const host = options.host.includes(':') ? `[${options.host}]` : options.host;
    console.log(`serving http://${host}:${port}/`);
  });
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
}

// The page's files as a server sends them: raw, gzip and brotli bytes, as one JSON line.
function sizes(root) {
  const files = fs.readdirSync(root).filter((name) => fs.statSync(path.join(root, name)).isFile());
  const report = { files: {}, raw: 0, gzip: 0, br: 0 };
  for (const name of files.sort()) {
    const file = path.join(root, name);
    const stat = fs.statSync(file);
    const entry = {
      raw: stat.size,
      gzip: encoded(file, stat, 'gzip').length,
      br: encoded(file, stat, 'br').length,
    };
    report.files[name] = entry;
    for (const key of ['raw', 'gzip', 'br']) report[key] += entry[key];
  }
  console.log(JSON.stringify(report));
}

try {
  const options = parseArgs(process.argv.slice(2));
  if (options.sizes) sizes(options.root);
  else serve(options);
} catch (error) {
  console.error(`web-server: ${error.message}`);
  process.exit(2);
}
