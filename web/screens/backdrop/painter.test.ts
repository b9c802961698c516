import { describe, expect, it } from 'vitest';
import { FAST_FRAME_MS, frameMs, STEADY_FRAME_MS, UNFOCUSED_FRAME_MS } from './cadence';
import type { ChangeKind } from './change';
import { rgb } from './grid';
import { drawnText, testPainter } from './painter-test-support';
import type { RoomFlags } from './protocol';
import type { SceneCtor } from './scene';
import { TEST_CTORS } from './test-scenes';

const OUT: RoomFlags = { out: true, water: false, deep: false };

function room(
  t: ReturnType<typeof testPainter>,
  key: string,
  change: ChangeKind,
  flags: RoomFlags = OUT,
  ctor = key,
  mask: 'in' | 'out' = 'out',
) {
  t.painter.take({ type: 'room', key, ctor, mask, change, flags });
}

const changes = (t: ReturnType<typeof testPainter>) => t.reports.filter((r) => r.type === 'change' || r.type === 'done');

describe('sky', () => {
  it.each([
    ['rain with snow snows', { sky: 'rain', snow: true }, 'snow'],
    ['a storm with snow snows', { sky: 'storm', snow: true }, 'snow'],
    ['cloudy with snow stays cloudy', { sky: 'cloudy', snow: true }, 'cloudy'],
    ['"snow" alone changes nothing', { sky: 'snow', snow: false }, 'clear'],
    ['an unknown weather changes nothing', { sky: 'hail', snow: false }, 'clear'],
    ['rain', { sky: 'rain', snow: false }, 'rain'],
  ])('%s', (_, { sky, snow }, weather) => {
    const t = testPainter();
    t.painter.sky(12, 'day', sky, snow);
    expect(t.painter.w.tX).toBe(weather);
  });

  it('counts new hours, but not the first one heard nor a repeated one', () => {
    const { painter } = testPainter();
    const stamps = [
      [21, 0],
      [21, 0],
      [22, 1],
      [22, 1],
      [Number.NaN, 1],
      [23, 2],
    ].map(([hour]) => {
      painter.sky(hour, 'night', 'clear', false);
      return painter.HOUR.stamp;
    });
    expect(stamps).toEqual([0, 0, 1, 1, 1, 2]);
    const fresh = testPainter().painter;
    fresh.sky(5, 'dawn', 'clear', false);
    expect([fresh.HOUR.n, fresh.HOUR.stamp, fresh.w.tT]).toEqual([5, 0, 'dawn']);
    fresh.sky(6, 'noon', 'clear', false);
    expect(fresh.w.tT).toBe('dawn');
  });

  it('takes a dream type and its severity; an unknown type is none', () => {
    const { painter } = testPainter();
    painter.dream('fever', 7);
    expect([painter.w.tD, painter.w.tS]).toEqual(['fever', 1]);
    painter.dream('nightmare', Number.NaN);
    expect([painter.w.tD, painter.w.tS]).toEqual(['none', 0.35]);
  });
});

describe('scene changes', () => {
  it('brings the first room in over its bare sky as a login, then walks, regions and stays', () => {
    const t = testPainter({ ctors: TEST_CTORS });
    room(t, 'hills', 'login');
    expect(t.painter.cur?.key).toBe('');
    expect(t.painter.nxt?.key).toBe('hills');
    expect(t.painter.tr).toMatchObject({ kind: 'login', length: 2 });
    room(t, 'study', 'region');
    room(t, 'study', 'walk', { out: false, water: false, deep: true });
    room(t, 'pool', 'walk');
    expect(changes(t)).toEqual([
      { type: 'change', kind: 'login', length: 2 },
      { type: 'done', kind: 'login' },
      { type: 'change', kind: 'region', length: 2 },
      { type: 'done', kind: 'region' },
      { type: 'change', kind: 'walk', length: 3 },
    ]);
    expect(t.painter.cur).toMatchObject({ key: 'study', deep: true, out: false });
  });

  it('plays a death even within the same scene, from a frozen snapshot', () => {
    const t = testPainter({ ctors: TEST_CTORS });
    room(t, 'hills', 'login');
    t.frames.run(80);
    room(t, 'hills', 'death');
    expect(t.painter.tr).toMatchObject({ kind: 'death', length: 7 });
    expect(t.painter.snap).not.toBeNull();
  });

  it('moves the progress by the drawn frames dt, capped at 0.25 s a frame, and finishes at 1', () => {
    const t = testPainter({ ctors: TEST_CTORS });
    room(t, 'hills', 'login');
    t.frames.run(1);
    t.frames.run(30, 1000 / 30);
    expect(t.painter.tr?.progress).toBeCloseTo(0.5, 1);
    t.frames.run(1, 5000);
    expect(t.painter.tr?.progress).toBeCloseTo(0.625, 2);
    t.frames.run(30, 1000 / 30);
    expect(t.painter.tr).toBeNull();
    expect(t.painter.cur?.key).toBe('hills');
  });

  it('stops the loop once the bare sky shows after a quit, and a message starts it again', () => {
    const t = testPainter({ ctors: TEST_CTORS });
    room(t, 'hills', 'login');
    t.frames.run(90);
    t.painter.take({ type: 'quit' });
    expect(t.painter.tr?.kind).toBe('quit');
    t.frames.run(90);
    expect(t.painter.cur?.key).toBe('');
    expect(t.frames.pending).toBe(false);
    room(t, 'pool', 'walk');
    expect(t.frames.pending).toBe(true);
  });

  it('asks for no next frame when a scene throws while it is drawn', () => {
    const broken: SceneCtor = () => ({
      key: 'broken',
      sky: [[0, '#000000']],
      draw() {
        throw new Error('no picture');
      },
    });
    const t = testPainter({ ctors: { ...TEST_CTORS, broken } });
    room(t, 'broken', 'walk');
    t.painter.finishTransition();
    expect(() => t.frames.run(1)).toThrow('no picture');
    expect(t.frames.pending).toBe(false);
  });

  it('stops while hidden or without a width', () => {
    const t = testPainter({ ctors: TEST_CTORS });
    room(t, 'hills', 'login');
    t.painter.take({ type: 'visible', visible: false });
    t.frames.run(2);
    expect(t.frames.pending).toBe(false);
    t.painter.take({ type: 'visible', visible: true });
    t.painter.take({ type: 'size', width: 0, height: 104, ratio: 1 });
    t.frames.run(2);
    expect(t.frames.pending).toBe(false);
  });

  it('rebuilds the scene and finishes a transition when the grid size changes', () => {
    const t = testPainter({ ctors: TEST_CTORS });
    room(t, 'hills', 'login');
    t.painter.take({ type: 'size', width: 800, height: 104, ratio: 1 });
    expect(t.painter.tr).toBeNull();
    expect(t.painter.cur?.G.cols).toBe(50);
  });

  it('in still mode shows the new scene at once with its look already settled', () => {
    const t = testPainter({ ctors: TEST_CTORS, still: true });
    t.painter.take({ type: 'sky', hour: 12, sun: 'day', sky: 'clear', snow: false });
    room(t, 'hills', 'login');
    expect(t.painter.tr).toBeNull();
    expect(t.painter.cur?.key).toBe('hills');
    expect(t.painter.w.T.day).toBe(1);
    expect(t.ctx.drawn.length).toBeGreaterThan(0);
    expect(t.frames.pending).toBe(false);
  });
});

describe('frameMs', () => {
  it.each([
    ['steady', { focused: true, transition: false, falling: 0, dream: false }, STEADY_FRAME_MS],
    ['in a transition', { focused: true, transition: true, falling: 0, dream: false }, FAST_FRAME_MS],
    ['with a drizzle past 0.02', { focused: true, transition: false, falling: 0.03, dream: false }, FAST_FRAME_MS],
    ['with a trace of rain', { focused: true, transition: false, falling: 0.02, dream: false }, STEADY_FRAME_MS],
    ['in a dream', { focused: true, transition: false, falling: 0, dream: true }, FAST_FRAME_MS],
    ['without the focus, whatever moves', { focused: false, transition: true, falling: 1, dream: true }, UNFOCUSED_FRAME_MS],
  ])('%s', (_, state, ms) => {
    expect(frameMs(state)).toBe(ms);
  });

  it('draws no more often than the cadence', () => {
    const t = testPainter({ ctors: TEST_CTORS });
    room(t, 'hills', 'login');
    t.frames.run(100);
    t.frames.run(60, 1000 / 60);
    const before = t.painter.frames;
    t.frames.run(60, 1000 / 60);
    expect(t.painter.frames - before).toBe(15);
  });
});

/** One cell per kind of room, to read the alpha it is drawn with. */
const dot: SceneCtor = () => ({
  key: 'dot',
  sky: [[0, '#000000']],
  draw(grid) {
    grid.put(20, 2, '#', rgb(100, 100, 100), 0.4);
    grid.put(22, 5, '@', rgb(100, 100, 100), 0.2);
    grid.glow.push([20 * 7.2, 2 * 13, 10, rgb(255, 200, 100), 0.1]);
    for (let c = 0; c < 12; c += 1) grid.put(c + 8, 7, '-', rgb(100, 100, 100), 0.05 + c * 0.01);
  },
});

describe('cells', () => {
  const alphaOf = (flags: RoomFlags, mask: 'in' | 'out') => {
    const t = testPainter({ ctors: { dot }, still: true });
    room(t, 'dot', 'login', flags, 'dot', mask);
    return Object.fromEntries(t.ctx.drawn.filter((d) => '#@-'.includes(d.char)).map((d) => [`${d.char}${Math.round(d.x)}`, d.alpha]));
  };

  it('halves an outdoor scene seen from an indoor room, but not an indoor scene or water', () => {
    const open = alphaOf(OUT, 'out');
    const inside = alphaOf({ out: false, water: false, deep: false }, 'out');
    const wet = alphaOf({ out: false, water: true, deep: false }, 'out');
    const indoorScene = alphaOf({ out: false, water: false, deep: false }, 'in');
    const key = Object.keys(open).find((k) => k.startsWith('#'))!;
    expect(inside[key] / open[key]).toBeCloseTo(0.5);
    expect(wet[key]).toBeGreaterThan(inside[key]);
    expect(indoorScene[key]).toBeGreaterThan(inside[key]);
  });

  it('in a deep room draws only the cells its lights reach and the ten brightest, at 0.4', () => {
    const flat = alphaOf({ out: false, water: false, deep: false }, 'in');
    const deep = alphaOf({ out: false, water: false, deep: true }, 'in');
    expect(Object.keys(flat)).toHaveLength(14);
    // The lit '#' is itself among the ten brightest, with '@' and the eight strongest dashes.
    expect(Object.keys(deep)).toHaveLength(10);
    const key = Object.keys(flat).find((k) => k.startsWith('#'))!;
    expect(deep[key] / flat[key]).toBeCloseTo(0.4);
  });
});

describe('golden frames', () => {
  it('the night sky', () => {
    const t = testPainter();
    room(t, 'night', 'login', OUT, 'night');
    t.frames.run(200);
    const art = t.painter.L.RX - 47.2;
    expect(drawnText(t.ctx.drawn, art, t.painter.L.COLS, t.painter.L.ROWS)).toMatchInlineSnapshot(`
      "         *   *  +      .
          *  .     + .    (
            .+.     * +.   .+
        . +.   *
       . *   +. + *    +*  .
       +    .  .+    **+  .

      "
    `);
  });

  it('hills halfway through a walk from the study', () => {
    const t = testPainter({ ctors: TEST_CTORS });
    room(t, 'study', 'login', { out: false, water: false, deep: false }, 'study', 'in');
    t.frames.run(200);
    room(t, 'hills', 'walk');
    t.frames.run(46);
    expect(t.painter.tr?.progress).toBeCloseTo(0.5, 1);
    expect(drawnText(t.ctx.drawn, t.painter.L.RX, t.painter.L.COLS, t.painter.L.ROWS)).toMatchInlineSnapshot(`
      "              +--- --   +
                          (

              *

       ^^===^^====^^^^=^= ===
           .        .--- ^--
          //  / |            |"
    `);
  });

  it('the frame of a window being traced around the hills, and after', () => {
    const t = testPainter({ ctors: TEST_CTORS, width: 520, height: 156 });
    room(t, 'hills', 'login');
    t.frames.run(100);
    room(t, 'pool', 'window');
    const at = (progress: number) => {
      while ((t.painter.tr?.progress ?? 1) < progress) t.frames.run(1);
      return drawnText(
        t.ctx.drawn.filter((d) => '+=|-'.includes(d.char)),
        t.painter.L.RX,
        t.painter.L.COLS,
        t.painter.L.ROWS,
      );
    };
    expect(at(0.1)).toMatchInlineSnapshot(`
      "

                +===========+
                            |
                            |
                            |
                            |
                            |
                          ==+


         |        |   |   | |"
    `);
    expect(at(0.3)).toMatchInlineSnapshot(`
      "

                +===========+
                |     |     |
                |     |     |
                |-----|-----|
                |     |     |
                |     |     |
                +===========+


              |   |   |   |        | |"
    `);
  });

  it("the hunger dream's brown edges", () => {
    const t = testPainter({ ctors: TEST_CTORS });
    t.painter.take({ type: 'dream', dream: 'hunger', strength: 4 });
    room(t, 'study', 'login', { out: false, water: false, deep: false }, 'study', 'in');
    t.frames.run(200);
    const edges = t.ctx.drawn.filter((d) => d.char === '#');
    expect(drawnText(edges, t.painter.L.RX, t.painter.L.COLS, t.painter.L.ROWS)).toMatchInlineSnapshot(`
      "#  #  #  #  #  #  #  #  #

                              #

                              #

                              #
      #  #  #  #  #  #  #  #  #"
    `);
  });
});
