// Sound in the desktop app: it starts with no user gesture, and the platform decodes every format a
// game may send.
import { readFileSync, readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Desktop } from './support/desktop';
import { pageScript } from './support/page-script';

const SOUNDS = 'tests/fixtures/sounds';
const base64 = (name: string) => readFileSync(`${SOUNDS}/${name}`).toString('base64');

let app: Desktop;

beforeAll(async () => {
  const probe = await pageScript(resolve('tests/e2e/support/sound-engine-probe.ts'));
  app = await Desktop.start();
  await app.run(`${probe}; return true;`);
});

afterAll(async () => {
  await app?.stop();
});

describe('sound in the desktop app', () => {
  it('plays an effect and streamed music before any key or pointer press', async () => {
    const played = await app.runAsync<{ state: string; effectLevel: number; musicLevel: number }>(
      'window.__qmSoundEngine.playWithoutGesture(arguments[0]).then(arguments[arguments.length - 1]);',
      base64('tone.wav'),
    );
    expect(played.state).toBe('running');
    expect(played.effectLevel).toBeGreaterThan(0.1);
    expect(played.musicLevel).toBeGreaterThan(0.1);
  });

  it('decodes Ogg Vorbis, Opus, MP3 with and without ID3, M4A, ADTS AAC, WAVE and FLAC', async () => {
    const tones = readdirSync(SOUNDS).filter((name) => name.startsWith('tone'));
    const decoded = await app.runAsync<Record<string, number | string>>(
      'window.__qmSoundEngine.decodeFormats(arguments[0]).then(arguments[arguments.length - 1]);',
      Object.fromEntries(tones.map((name) => [name, base64(name)])),
    );
    expect(tones).toHaveLength(8);
    for (const name of tones) {
      expect(decoded[name], name).toBeGreaterThanOrEqual(1);
      expect(decoded[name], name).toBeLessThanOrEqual(1.2);
    }
  });
});
