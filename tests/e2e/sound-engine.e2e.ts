// The sound engine and the tabs' layers in chromium, on real audio: levels read from offline renders
// at exact times, and live scenes through the output.
import { cpSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { browserSession } from './support/browser';
import { buildHarness } from './support/harness';

const TOO_LONG = "it's too long for a sound effect (keep those under about 100 seconds)";

const session = browserSession(async () => {
  const dir = await buildHarness('sound-engine');
  cpSync('tests/fixtures/sounds', join(dir, 'sounds'), { recursive: true });
  return dir;
});
let page: Page;

beforeAll(async () => {
  page = await session.browser.newPage();
  await page.goto(session.site.url);
  await page.waitForFunction(() => 'qmSound' in window);
});

const run = <T>(scene: string, ...args: unknown[]): Promise<T> =>
  page.evaluate(
    ([name, rest]) => (window as unknown as { qmSound: { run(n: string, ...a: unknown[]): Promise<unknown> } }).qmSound.run(name, ...rest),
    [scene, args] as const,
  ) as Promise<T>;

describe('the focus gate', () => {
  it('ramps everything to silence over 500 ms when the window loses the focus', async () => {
    const [before, halfway, after, later] = await run<number[]>('focusRamp', true);
    expect(before).toBeCloseTo(0.5, 2);
    expect(halfway).toBeGreaterThan(0.15);
    expect(halfway).toBeLessThan(0.35);
    expect([after, later]).toEqual([0, 0]);
  });

  it('changes nothing when sound is wanted in the background', async () => {
    expect(await run<number[]>('focusRamp', false)).toEqual([0.5, 0.5, 0.5, 0.5]);
  });

  it('muting the master approaches silence with a 0.03 s time constant; unmuting restores the level', async () => {
    const [before, oneConstant, muted, unmuted] = await run<number[]>('masterMute');
    expect(before).toBe(0.5);
    // 5 ms windows are averaged, so one time constant reads a little under 0.5 / e.
    expect(oneConstant).toBeGreaterThan(0.14);
    expect(oneConstant).toBeLessThan(0.2);
    expect([muted, unmuted]).toEqual([0, 0.5]);
  });

  it('drops an effect asked for while quiet in the background instead of playing it later', async () => {
    expect(await run<number[]>('quietEffect')).toEqual([0, 0]);
  });

  it('pauses the streams and suspends the context 550 ms after the loss, and resumes both on return', async () => {
    const lost = await run<{ suspendedAfter: number; pauses: number; resumed: boolean }>('focusLossLive', null);
    expect(lost.suspendedAfter).toBeGreaterThanOrEqual(550);
    expect(lost.pauses).toBe(1);
    expect(lost.resumed).toBe(true);
  });

  it('keeps the streams playing when the focus comes back within 550 ms', async () => {
    const back = await run<{ state: string; pauses: number; level: number }>('focusLossLive', 200);
    expect([back.state, back.pauses]).toEqual(['running', 0]);
    expect(back.level).toBeGreaterThan(0.05);
  });
});

describe('limits', () => {
  it('refuses the 31st start within a second', async () => {
    expect(await run<number>('startLimit')).toBe(30);
  });

  it('a 17th effect stops the oldest at once, whatever its priority', async () => {
    const [sixteen, seventeen] = await run<number[]>('effectCap');
    expect(sixteen).toBeCloseTo(0.5, 2);
    expect(seventeen).toBe(0);
  });

  it('40 ambience keys leave 8 playing, the others fading out', async () => {
    expect(await run('ambienceCap')).toEqual({ started: 40, ended: 32 });
  });

  it('at most 4 ambience sounds are streamed at once', async () => {
    const streamed = await run<{ most: number; left: number; decodes: number }>('streamedAmbienceCap');
    expect(streamed).toEqual({ most: 10, left: 4, decodes: 0 });
  });

  it.each(['long.ogg', 'long.mp3', 'long.opus'])(
    'a 200 s file (%s) is refused without being decoded, the second time without a look',
    async (name) => {
      expect(await run('tooLong', name)).toEqual({ messages: [TOO_LONG, TOO_LONG], decodes: 0 });
    },
  );

  it('decodes every format once into the cache, two requests sharing one decode', async () => {
    const decoded = await run<{ lengths: Record<string, number>; decodes: number; cached: boolean }>('decodesEachFormat');
    expect(Object.values(decoded.lengths).every((seconds) => seconds >= 1 && seconds <= 1.2)).toBe(true);
    expect([decoded.decodes, decoded.cached]).toEqual([8, true]);
  });
});

describe('tab layers', () => {
  it('switching tabs crossfades their ambience over 1,000 ms while effects of either tab are heard', async () => {
    const [before, halfway, after, effect] = await run<number[][]>('tabSwitch');
    expect(before).toEqual([0.5, 0]);
    for (const side of halfway) expect(side).toBeCloseTo(0.25, 1);
    expect(after).toEqual([0, 0.5]);
    expect(effect).toEqual([0.5, 0.5]);
  });

  it('closing a tab fades its ambience and effects out within 300 ms, and the tab gets no layer again', async () => {
    const closed = await run<{ levels: number[][]; layer: unknown }>('closeTab');
    const [before, during, after] = closed.levels;
    expect(before).toEqual([0.5, 0.5]);
    for (const side of during) expect(side).toBeGreaterThan(0.05);
    expect(after).toEqual([0, 0]);
    expect(closed.layer).toBeNull();
  });

  it('ambience under the same key and name only changes its volume; with continue false it restarts', async () => {
    const again = await run<{ levels: number[]; started: number }>('ambienceAgain');
    expect(again.levels).toEqual([0.5, 0.25, 0.5]);
    expect(again.started).toBe(2);
  });

  it('a 4 s sound played once with a 5 s fade-out fades over its last 2 s; an effect of 3 loops ends after 3 rounds', async () => {
    const once = await run<{ fade: number[]; loops: number[] }>('playsOnce');
    expect(once.fade[0]).toBeCloseTo(0.5, 2);
    expect(once.fade[1]).toBeCloseTo(0.25, 1);
    expect(once.fade[2]).toBeLessThan(0.01);
    expect(once.loops).toEqual([0.5, 0]);
  });

  it('a stream of 3 loops plays three times, then ends', async () => {
    expect(await run<number>('streamLoops')).toBeGreaterThanOrEqual(2900);
  });
});

describe('stopping effects', () => {
  it('a filter reaches only its tab, tags compare without case, a priority spares higher ones', async () => {
    const [otherTab, byPriority] = await run<number[][]>('stopByFilter');
    expect(otherTab).toEqual([0.5, 0.5]);
    expect(byPriority).toEqual([0, 0.5]);
  });
});
