import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { makeTestCa, type TestCa } from '../fixtures/tls-ca';
import { Desktop } from './support/desktop';
import { pageScript } from './support/page-script';
import type { SoundAnswer } from './support/sound-probe';

const HOST = '127.0.0.2';
const OGG = Buffer.from('OggS\0\x02 rain on the roof');

let probe: string;
let ca: TestCa;
let server: Server;
let base: string;
let app: Desktop | null = null;

beforeAll(async () => {
  probe = await pageScript(resolve('tests/e2e/support/sound-probe.ts'));
  ca = await makeTestCa();
  server = createServer({ key: ca.key, cert: ca.cert }, (request, response) => {
    if (decodeURIComponent(request.url ?? '') === '/sounds/rain on the roof.ogg') {
      response.writeHead(200, { 'Content-Type': 'audio/ogg' }).end(OGG);
    } else {
      response.writeHead(404).end('not here');
    }
  });
  await new Promise<void>((done) => server.listen(0, HOST, done));
  base = `https://${HOST}:${(server.address() as { port: number }).port}`;
});

afterEach(async () => {
  await app?.stop();
  app = null;
});

afterAll(async () => {
  server.close();
  await ca.remove();
});

function put(file: string, bytes: Buffer): void {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, bytes);
}

async function start(): Promise<{ desktop: Desktop; sounds: string }> {
  const home = mkdtempSync(join(tmpdir(), 'qm-home-'));
  const desktop = await Desktop.start({ home, env: { SSL_CERT_FILE: ca.caFile } });
  await desktop.run(`${probe}; return true;`);
  return { desktop, sounds: join(home, 'Documents', 'Quillmere', 'sounds') };
}

const call = (cmd: string, args: Record<string, unknown>) =>
  app!.runAsync<SoundAnswer>('window.__qmSoundProbe.call(arguments[0], arguments[1]).then(arguments[arguments.length - 1]);', cmd, args);

describe('sound files through the desktop host', () => {
  it('reads, lists and downloads sounds as raw bytes in the page', async () => {
    const started = await start();
    app = started.desktop;
    const mud = join(started.sounds, 'Dovetide');
    put(join(mud, 'weather', 'thunder.wav'), Buffer.from('RIFF\0\0\0\0WAVE'));
    put(join(mud, 'Bell.mp3'), Buffer.from([0xff, 0xfb, 1, 2]));
    put(join(mud, 'notes.txt'), Buffer.from('not a sound'));

    const bell = await call('sound_read', { folder: 'Dovetide', name: 'Bell.mp3' });
    expect(bell).toMatchObject({ isBytes: true, bytes: [0xff, 0xfb, 1, 2] });
    const missing = await call('sound_read', { folder: 'Dovetide', name: 'snow.ogg' });
    expect(missing).toMatchObject({ isBytes: true, length: 0 });
    expect((await call('sound_read', { folder: 'Dovetide', name: '../x.ogg' })).error).toBe('not a valid sound name: ../x.ogg');
    expect((await call('sound_list', { folder: 'Dovetide' })).json).toEqual(['Bell.mp3', 'weather/thunder.wav']);
    expect((await call('sound_list', { folder: 'Nowhere' })).json).toEqual([]);

    const name = 'weather/rain on the roof.ogg';
    const fetched = await call('sound_fetch', { folder: 'Dovetide', name, url: `${base}/sounds/rain on the roof.ogg`, mudHost: HOST });
    expect(fetched).toMatchObject({ isBytes: true, bytes: [...OGG] });
    expect(readFileSync(join(mud, name))).toEqual(OGG);
    expect(readdirSync(join(mud, 'weather')).sort()).toEqual(['rain on the roof.ogg', 'thunder.wav']);
    expect((await call('sound_read', { folder: 'Dovetide', name })).bytes).toEqual([...OGG]);

    const gone = await call('sound_fetch', { folder: 'Dovetide', name: 'gone.ogg', url: `${base}/gone.ogg`, mudHost: HOST });
    expect(gone.error).toBe('download failed (http status: 404)');
    const elsewhere = await call('sound_fetch', {
      folder: 'Dovetide',
      name: 'x.ogg',
      url: `https://${HOST}\\@evil.example/x.ogg`,
      mudHost: HOST,
    });
    expect(elsewhere.error).toBe("the sound's web address has no usable host");
  });
});
