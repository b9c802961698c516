// Driven by bench/sound-fetch: a 50 MiB sound from a loopback HTTPS server through sound_fetch
// into the page, and curl's time for the same address.
import { spawn } from 'node:child_process';
import { createServer } from 'node:https';
import { resolve } from 'node:path';
import { makeTestCa } from '../tests/fixtures/tls-ca';
import { Desktop } from '../tests/e2e/support/desktop';
import { pageScript } from '../tests/e2e/support/page-script';
import type { SoundAnswer } from '../tests/e2e/support/sound-probe';

const MiB = 1024 * 1024;
const SIZE = 50 * MiB;
const ROUNDS = 3;
const HOST = '127.0.0.2';
const LIMIT_MS = 170_000;

const body = Buffer.alloc(SIZE);
for (let i = 0; i < SIZE; i += 1) body[i] = (i * 31 + (i >> 12)) & 0xff;
body.write('OggS', 0, 'latin1');
let sum = 0;
for (let i = 0; i < SIZE; i += 1) sum = (sum + body[i]) >>> 0;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function curlSeconds(url: string, caFile: string): Promise<number> {
  const start = performance.now();
  await new Promise<void>((done, fail) => {
    const child = spawn('curl', ['-sS', '--fail', '--cacert', caFile, '-o', '/dev/null', url], { stdio: ['ignore', 'ignore', 'inherit'] });
    child.on('exit', (code) => (code === 0 ? done() : fail(new Error(`curl ended with ${code}`))));
  });
  return (performance.now() - start) / 1000;
}

const timer = setTimeout(() => {
  console.error('sound-fetch: gave up after the time limit');
  process.exit(1);
}, LIMIT_MS);

const ca = await makeTestCa();
const server = createServer({ key: ca.key, cert: ca.cert }, (_request, response) => {
  response.writeHead(200, { 'Content-Type': 'audio/ogg', 'Content-Length': SIZE }).end(body);
});
await new Promise<void>((done) => server.listen(0, HOST, done));
const url = `https://${HOST}:${(server.address() as { port: number }).port}/big.ogg`;
const probe = await pageScript(resolve('tests/e2e/support/sound-probe.ts'));
const app = await Desktop.start({ env: { SSL_CERT_FILE: ca.caFile } });
try {
  await app.run(`${probe}; return true;`);
  const fetchSeconds: number[] = [];
  const curl: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const answer = await app.runAsync<SoundAnswer>(
      'window.__qmSoundProbe.call("sound_fetch", arguments[0]).then(arguments[arguments.length - 1]);',
      { folder: 'Bench', name: 'big.ogg', url, mudHost: HOST },
    );
    if (answer.error || answer.length !== SIZE || answer.sum !== sum) {
      throw new Error(`the sound came back wrong: ${answer.error ?? `${answer.length} bytes, sum ${answer.sum}`}`);
    }
    fetchSeconds.push(answer.ms / 1000);
    curl.push(await curlSeconds(url, ca.caFile));
  }
  const fetchRate = SIZE / MiB / median(fetchSeconds);
  const curlRate = SIZE / MiB / median(curl);
  console.log(`sound fetch: ${fetchRate.toFixed(1)} MiB/s`);
  console.log(`curl: ${curlRate.toFixed(1)} MiB/s`);
  console.log(`ratio to curl: ${(fetchRate / curlRate).toFixed(2)}`);
} finally {
  clearTimeout(timer);
  await app.stop();
  server.close();
  await ca.remove();
}
