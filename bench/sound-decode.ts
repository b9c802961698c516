// Decodes a one-second tone in each format a game may send, 15 times each under fresh keys, through
// the real engine in chromium, and a 200-second file that is refused from its headers; then decodes
// 200 distinct effects of 2 MiB decoded each and reads how much of them the cache still holds.
import { cpSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, servePage } from '../tests/e2e/support/browser';
import { buildHarness } from '../tests/e2e/support/harness';

const FORMATS = [
  'tone.wav',
  'tone.flac',
  'tone.ogg',
  'tone.opus',
  'tone.mp3',
  'tone-id3.mp3',
  'tone.m4a',
  'tone.aac',
  'long.ogg',
  'long.mp3',
];
const ROUNDS = 15;
const EFFECTS = 200;
const EFFECT_MIB = 2;

const dir = await buildHarness('sound-engine');
cpSync('tests/fixtures/sounds', join(dir, 'sounds'), { recursive: true });
const site = await servePage(dir);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(site.url);
  await page.waitForFunction(() => 'qmSound' in window);
  type Run = { run(name: string, ...args: unknown[]): Promise<unknown> };
  const run = <T>(name: string, ...args: unknown[]) =>
    page.evaluate(([scene, rest]) => (window as unknown as { qmSound: Run }).qmSound.run(scene, ...rest), [
      name,
      args,
    ] as const) as Promise<T>;

  const times = await run<Record<string, number>>('decodeTimes', FORMATS, ROUNDS);
  for (const [name, ms] of Object.entries(times)) {
    const format = name.slice(name.lastIndexOf('.') + 1) + (name.includes('id3') ? ' with ID3 tags' : '');
    const what = name.startsWith('long') ? `refusing a 200 s ${format} file` : `decoding a 1 s ${format} file`;
    console.log(`${what}: ${ms.toFixed(2)} ms`);
  }
  const cache = await run<{ kept: number }>('cacheFill', EFFECTS);
  console.log(`cache entries kept of ${EFFECTS} distinct effects: ${cache.kept} entries`);
  console.log(`cache held after ${EFFECTS} distinct ${EFFECT_MIB} MiB effects: ${cache.kept * EFFECT_MIB} MiB`);
} finally {
  await browser.close();
  await site.close();
}
