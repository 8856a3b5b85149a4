// An HTTPS service on 127.0.0.1 whose certificate nobody trusts, for the Windows client's tests.
// It would answer any request; a second, plain port tells what reached it, in one line:
// "connections=<n> requests=<n>". Usage: node untrusted_service.mjs <key.pem> <cert.pem>; prints
// "<https port> <plain port>" once listening, and runs until it is killed.
import { readFileSync } from 'node:fs';
import { createServer as createHttps } from 'node:https';
import { createServer as createHttp } from 'node:http';

const [keyFile, certFile] = process.argv.slice(2);
let connections = 0;
let requests = 0;

const tls = { key: readFileSync(keyFile), cert: readFileSync(certFile) };
const service = createHttps(tls, (request, response) => {
  requests += 1;
  response.writeHead(200, { 'Content-Type': 'application/json' });
  response.end(JSON.stringify({ settings: null }));
});
service.on('connection', () => {
  connections += 1;
});
const status = createHttp((request, response) => {
  const line = `connections=${connections} requests=${requests}`;
  response.writeHead(200, {
    'Content-Type': 'text/plain',
    'Content-Length': line.length,
    Connection: 'close',
  });
  response.end(line);
});

await new Promise((resolve) => service.listen(0, '127.0.0.1', resolve));
await new Promise((resolve) => status.listen(0, '127.0.0.1', resolve));
process.stdout.write(`${service.address().port} ${status.address().port}\n`);
