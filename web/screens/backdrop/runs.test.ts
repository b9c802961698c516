import { describe, expect, it } from 'vitest';
import { BASE_CTORS } from './art';
import type { ChangeKind } from './change';
import { MAX_GLYPH_ALPHA } from './cells';
import { testPainter, type Drawn, type TextMetricsOptions } from './painter-test-support';
import type { RoomFlags } from './protocol';
import { ALPHA_STEPS, alphaStep, MAX_DRIFT_PX } from './runs';
import { TEST_CTORS } from './test-scenes';

const OUT: RoomFlags = { out: true, water: false, deep: false };
const CTORS = { ...BASE_CTORS, ...TEST_CTORS };

type Step =
  | { room: [key: string, change: ChangeKind, flags?: RoomFlags, mask?: 'in' | 'out'] }
  | { frames: number }
  | { dream: string }
  | { sky: string };

/**
 * Looks a player meets, each a few steps from a fresh backdrop at 1100 x 320, with the most text
 * calls they may take against glyph by glyph: sparse stars and a fever's colours per column join
 * no runs.
 */
const LOOKS: readonly [string, readonly Step[], number][] = [
  ['the night sky', [{ room: ['night', 'login'] }, { frames: 90 }], 1],
  ['a dense forest at night', [{ room: ['forestMoss', 'login'] }, { frames: 90 }], 0.6],
  [
    'hills halfway through a walk from the study',
    [{ room: ['study', 'login', OUT, 'in'] }, { frames: 90 }, { room: ['hills', 'walk'] }, { frames: 46 }],
    0.75,
  ],
  ['hills under a storm', [{ sky: 'storm' }, { room: ['hills', 'login'] }, { frames: 150 }], 0.6],
  ['hills in a fever dream, rows waving', [{ dream: 'fever' }, { room: ['hills', 'login'] }, { frames: 120 }], 1],
  [
    'a pool swaying in a wild dream',
    [{ dream: 'wild' }, { room: ['pool', 'login', { out: true, water: true, deep: false }] }, { frames: 120 }],
    1,
  ],
  [
    'the forest falling into the hills',
    [{ room: ['forestMoss', 'login'] }, { frames: 90 }, { room: ['hills', 'fall'] }, { frames: 60 }],
    0.6,
  ],
  [
    'the hills shrinking into a frame',
    [{ room: ['hills', 'login'] }, { frames: 90 }, { room: ['forestMoss', 'frame'] }, { frames: 60 }],
    0.7,
  ],
];

function draw(steps: readonly Step[], text: TextMetricsOptions) {
  const t = testPainter({ ctors: CTORS, width: 1100, height: 320, text });
  for (const step of steps) {
    if ('frames' in step) t.frames.run(step.frames);
    else if ('dream' in step) t.painter.take({ type: 'dream', dream: step.dream, strength: 4 });
    else if ('sky' in step) t.painter.take({ type: 'sky', hour: 21, sun: 'night', sky: step.sky, snow: false });
    else {
      const [key, change, flags = OUT, mask = 'out'] = step.room;
      t.painter.take({ type: 'room', key, ctor: key, mask, change, flags });
    }
  }
  return t.ctx;
}

/** The glyphs by row and look, then place: a row's order of drawing is free, as its glyphs never overlap. */
const byPlace = (drawn: readonly Drawn[]) =>
  [...drawn].sort((a, b) => a.y - b.y || a.char.localeCompare(b.char) || a.fill.localeCompare(b.fill) || a.alpha - b.alpha || a.x - b.x);

describe('glyph runs', () => {
  it.each([
    ['an alpha on a step stays', 0.425, 0.425],
    ['the top', MAX_GLYPH_ALPHA, MAX_GLYPH_ALPHA],
    ['a faint glyph keeps one step', 0.005, MAX_GLYPH_ALPHA / ALPHA_STEPS],
    ['between steps, the nearer', 0.3, (23 * MAX_GLYPH_ALPHA) / ALPHA_STEPS],
  ])('quantises alpha: %s', (_, alpha, drawn) => {
    expect((alphaStep(alpha, MAX_GLYPH_ALPHA) * MAX_GLYPH_ALPHA) / ALPHA_STEPS).toBeCloseTo(drawn, 9);
  });

  it('keeps every alpha within half a step, a faint one within a step', () => {
    const quantum = MAX_GLYPH_ALPHA / ALPHA_STEPS;
    for (let alpha = 0.004; alpha <= MAX_GLYPH_ALPHA; alpha += 0.0007) {
      const drawn = alphaStep(alpha, MAX_GLYPH_ALPHA) * quantum;
      expect(Math.abs(drawn - alpha)).toBeLessThanOrEqual((alpha < quantum / 2 ? quantum : quantum / 2) + 1e-9);
    }
  });

  // The reference draws glyph by glyph: an advance so far from the cell's that no run may form.
  const single: TextMetricsOptions = { advance: 9, spacing: false };
  describe.each([
    ['an exact advance', { advance: 7.2, spacing: true }, 0],
    ['a narrower font, spaced to the cell', { advance: 7.03, spacing: true }, 0],
    ['a wider font on a canvas that cannot space letters', { advance: 7.225, spacing: false }, MAX_DRIFT_PX],
  ] as const)('with %s', (_, text, drift) => {
    it.each(LOOKS)('draws %s as glyph by glyph would', (_look, steps, calls) => {
      const reference = draw(steps, single);
      const runs = draw(steps, text);
      const want = byPlace(reference.drawn);
      const got = byPlace(runs.drawn);
      expect(got.map(({ char, y, fill, alpha }) => ({ char, y, fill, alpha }))).toEqual(
        want.map(({ char, y, fill, alpha }) => ({ char, y, fill, alpha })),
      );
      const strays = got.filter((d, k) => Math.abs(d.x - want[k].x) > drift + 1e-6);
      expect(strays).toEqual([]);
      expect(reference.calls).toBe(reference.drawn.length);
      expect(runs.calls).toBeLessThanOrEqual(reference.calls * calls);
    });
  });
});
