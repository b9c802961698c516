import { describe, expect, it } from 'vitest';
import { Grid, type Rgb } from '../grid';
import { seededRandom } from '../noise';
import type { HourState, SceneEnv, TimeWeights } from '../scene';
import { SCENE_TABLE, type SceneRow } from '../scene-table';
import { SCENE_CTORS } from './index';

/** A grid that records every write a scene makes outside what the grid allows. */
class StrictGrid extends Grid {
  faults: string[] = [];
  writes = 0;

  override put(col: number, row: number, char: string, colour: Rgb, alpha: number): void {
    this.check(col, row, char, colour, alpha);
    super.put(col, row, char, colour, alpha);
  }

  override star(col: number, row: number, char: string, colour: Rgb, alpha: number): void {
    this.check(col, row, char, colour, alpha);
    super.star(col, row, char, colour, alpha);
  }

  private check(col: number, row: number, char: string, colour: Rgb, alpha: number): void {
    this.writes += 1;
    const c = Math.round(col);
    const r = Math.round(row);
    if (!(c >= 0 && r >= 0 && c < this.cols && r < this.rows)) this.fault(`cell ${col},${row} outside ${this.cols}x${this.rows}`);
    if ([...char].length !== 1 || !/^[\x21-\x7e]$/.test(char)) this.fault(`character ${JSON.stringify(char)}`);
    if (!Number.isInteger(colour) || colour < 0 || colour > 0xffffff) this.fault(`colour ${colour}`);
    if (!Number.isFinite(alpha) || alpha <= 0 || alpha > 1) this.fault(`alpha ${alpha}`);
  }

  checkFrame(): void {
    for (const [x, y, radius, colour, alpha] of this.glow)
      if (!(
        x >= 0 &&
        y >= 0 &&
        x < this.cols * 7.2 &&
        y < this.rows * 13 &&
        radius > 0 &&
        Number.isFinite(radius) &&
        alpha > 0 &&
        alpha <= 1 &&
        Number.isInteger(colour)
      ))
        this.fault(`glow ${[x, y, radius, colour, alpha].join(',')}`);
    for (const [c0, r0, c1, r1] of this.panel)
      if (!(0 <= c0 && c0 <= c1 && c1 < this.cols && 0 <= r0 && r0 <= r1 && r1 < this.rows))
        this.fault(`panel ${[c0, r0, c1, r1].join(',')}`);
  }

  private fault(text: string): void {
    if (this.faults.length < 5) this.faults.push(text);
  }
}

const NIGHT: TimeWeights = { dawn: 0, day: 0, dusk: 0, night: 1 };

function envOf(cols: number, rows: number, hour: HourState = { n: 21, stamp: 0, next: 0 }, seed = 7): SceneEnv {
  return { cols, rows, T: NIGHT, hour, random: seededRandom(seed) };
}

/** The scene a room shows: the first where-item of its area whose ranges hold it, else the area's rest. */
function sceneOf(area: string, vnum: number): SceneRow | undefined {
  const items = SCENE_TABLE.flatMap((row) => row.where.map((where) => ({ row, where })));
  const ranged = items.find(
    ({ where }) => where.area === area && where.rooms !== 'rest' && where.rooms.some(([low, high]) => low <= vnum && vnum <= high),
  );
  return (ranged ?? items.find(({ where }) => where.area === area && where.rooms === 'rest'))?.row;
}

describe('the scene table', () => {
  it('holds its rows, places and rules', () => {
    const items = SCENE_TABLE.flatMap((row) => row.where);
    const rests = items.filter((w) => w.rooms === 'rest');
    const areas = new Set(items.map((w) => w.area));
    expect({
      rows: SCENE_TABLE.length,
      indoor: SCENE_TABLE.filter((row) => row.mask === 'in').length,
      outdoor: SCENE_TABLE.filter((row) => row.mask === 'out').length,
      items: items.length,
      areas: areas.size,
      rest: rests.length,
      ranged: items.length - rests.length,
      titled: items.filter((w) => w.title).length,
      keys: new Set(SCENE_TABLE.map((row) => row.key)).size,
      ctors: new Set(SCENE_TABLE.map((row) => row.ctor)).size,
    }).toEqual({ rows: 110, indoor: 65, outdoor: 45, items: 118, areas: 62, rest: 60, ranged: 58, titled: 8, keys: 110, ctors: 110 });
    expect(new Set(rests.map((w) => w.area)).size).toBe(rests.length);
    expect(new Set(SCENE_TABLE.map((row) => row.group))).toEqual(new Set([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]));
    for (const where of items) {
      if (where.rooms === 'rest') continue;
      expect(where.rooms.length).toBeGreaterThan(0);
      expect(where.rooms.length).toBeLessThanOrEqual(8);
      for (const [low, high] of where.rooms) expect(Number.isInteger(low) && Number.isInteger(high) && low <= high).toBe(true);
    }
    expect(SCENE_TABLE.every((row) => row.where.length > 0 && row.title && row.label)).toBe(true);
    expect(SCENE_TABLE.filter((row) => !SCENE_CTORS[row.ctor]).map((row) => row.ctor)).toEqual([]);
    expect(Object.keys(SCENE_CTORS).length).toBe(SCENE_TABLE.length);
  });

  it('never lets two ranges of one area overlap', () => {
    const ranges = SCENE_TABLE.flatMap((row) =>
      row.where.flatMap((w) => (w.rooms === 'rest' ? [] : w.rooms.map(([low, high]) => ({ area: w.area, low, high })))),
    );
    const overlaps = ranges.filter((a, i) => ranges.some((b, j) => i < j && a.area === b.area && a.low <= b.high && b.low <= a.high));
    expect(overlaps).toEqual([]);
  });

  it.each([
    ['the cliff road drops into the gorge', 'cliffroad', 2403, 'ravensgorge', 2322],
    ["the sinkhole's rim gives way into the roots", 'mossdeep', 2244, 'underroots', 10542],
    ['a slip from the rooftops lands in the old quarter', 'rooftops', 951, 'oldquarter', 7399],
    ["a jump from the town's bell tower lands on the hoard", 'dovetide', 2403, 'wyrmdeep', 2322],
  ])('%s: a fall between two scenes', (_, fromArea, from, toArea, to) => {
    const before = sceneOf(fromArea, from);
    const after = sceneOf(toArea, to);
    expect(before && after && before.key !== after.key).toBe(true);
  });

  it.each([
    ['a market stall row', 'dovetide', 3105, 'dovetide-night'],
    ['the schoolroom', 'dovetide', 3052, 'schoolroom'],
    ['a hut on the plains', 'longplains', 5123, 'shepherds-rest'],
    ['the open plains', 'longplains', 5190, 'long-plains'],
    ['the harbour steps from the town', 'dovetide', 3195, 'dovetide-harbour'],
  ])('%s shows its scene', (_, area, vnum, key) => {
    expect(sceneOf(area, vnum)?.key).toBe(key);
  });
});

describe('every scene', () => {
  it.each([
    [120, 84],
    [34, 22],
  ])('builds at %ix%i and draws ten frames inside its grid', (cols, rows) => {
    const failures: string[] = [];
    for (const row of SCENE_TABLE) {
      const hour: HourState = { n: 21, stamp: 0, next: 0 };
      const scene = SCENE_CTORS[row.ctor](envOf(cols, rows, hour, 99));
      const grid = new StrictGrid(cols, rows, scene.gain ?? 1);
      for (let frame = 0; frame < 10; frame++) {
        if (frame === 5) {
          hour.n = 22;
          hour.stamp = 1;
        }
        scene.draw(grid, frame * 7.5, frame * 7500, frame === 0 ? 0 : 7.5);
        grid.checkFrame();
      }
      if (scene.key !== row.key) failures.push(`${row.ctor}: key ${scene.key}`);
      if (!grid.writes) failures.push(`${row.ctor}: draws nothing`);
      if (grid.faults.length) failures.push(`${row.ctor}: ${grid.faults.join('; ')}`);
      const stops = [...scene.sky, ...(scene.out ?? [])];
      if (!stops.every(([at, colour]) => at >= 0 && at <= 1 && /^#[0-9a-f]{6}$/.test(colour))) failures.push(`${row.ctor}: sky`);
    }
    expect(failures).toEqual([]);
  });

  it('draws the same picture from the same seed', () => {
    const draw = () => {
      const scene = SCENE_CTORS.nightTown(envOf(60, 40));
      const grid = new Grid(60, 40);
      for (let i = 0; i < 20; i++) scene.draw(grid, i / 15, i * 66, 1 / 15);
      return [...grid.ch].join(',');
    };
    expect(draw()).toBe(draw());
  });

  it('sets gains on 35 scenes, all from 1.3 to 2, and calm water on two', () => {
    const scenes = SCENE_TABLE.map((row) => SCENE_CTORS[row.ctor](envOf(40, 30)));
    const gains = scenes.filter((scene) => scene.gain !== undefined && scene.gain !== 1).map((scene) => scene.gain!);
    expect(gains.length).toBe(35);
    expect(gains.every((gain) => gain >= 1.3 && gain <= 2)).toBe(true);
    expect(scenes.filter((scene) => scene.calm).map((scene) => scene.key)).toEqual(['mirrormere', 'glass-mere']);
  });
});
