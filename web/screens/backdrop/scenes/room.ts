// Rooms: back walls and floors, pillars and arches, window panels onto the sky, shelves, tables,
// barrels and banners, and the small lights of a room (torches, candles, chandeliers, hearths).
import { rgb, type Rgb } from '../grid';
import { noise } from '../noise';
import { glowAt, plot, type Part, type Stamp } from './kit';
import { fire } from './lore';

export type WallKind = 'brick' | 'stone' | 'plank' | 'panel' | 'rock' | 'plaster';

/** A back wall from the top row to `floor`, its texture sparse so the sky's gradient still shows through. */
export function wall(stamp: Stamp, floor: number, kind: WallKind, colour: Rgb, alpha = 0.14): void {
  for (let r = 0; r < floor; r++)
    for (let c = 0; c < stamp.cols; c++) {
      const n = noise(c * 0.9, r * 1.1);
      let char: string;
      if (kind === 'brick') char = n > 0.45 ? '' : r % 2 === 0 ? (n < 0.2 ? '_' : '') : (c + (r % 4 === 1 ? 0 : 3)) % 6 === 0 ? '|' : '';
      else if (kind === 'stone') char = n < 0.04 ? '.' : n > 0.97 ? ':' : r % 3 === 0 && n < 0.15 ? '_' : '';
      else if (kind === 'plank') char = c % 8 === 0 && n < 0.45 ? '|' : '';
      else if (kind === 'panel') char = r % 6 === 0 ? '-' : c % 8 === 0 ? '|' : '';
      else if (kind === 'rock') char = n < 0.05 ? (n < 0.015 ? '%' : '.') : n > 0.97 ? '`' : '';
      else char = n < 0.03 ? '.' : '';
      if (char) stamp.add(c, r, char, colour, alpha);
    }
}

export type FloorKind = 'boards' | 'tiles' | 'flags' | 'sand' | 'rock';

/** The floor: its line at `floor` and lines running toward the viewer below it. */
export function floorOf(stamp: Stamp, floor: number, kind: FloorKind, colour: Rgb, alpha = 0.22): void {
  const { cols, rows } = stamp;
  for (let c = 0; c < cols; c++)
    stamp.add(c, floor, kind === 'rock' || kind === 'sand' ? (noise(c, floor) > 0.5 ? '_' : '.') : '_', colour, alpha);
  const mid = cols / 2;
  for (let r = floor + 1; r < rows; r++) {
    const depth = (r - floor) / Math.max(1, rows - floor);
    const a = alpha * (0.6 + 0.4 * depth);
    if (kind === 'boards') {
      // Boards run toward the viewer, so their seams spread out from the middle row by row.
      const spacing = 3 + depth * 9;
      for (let k = 1; mid + k * spacing < cols + spacing; k++) {
        stamp.add(mid - k * spacing, r, '/', colour, a);
        stamp.add(mid + k * spacing, r, '\\', colour, a);
      }
      continue;
    }
    for (let c = 0; c < cols; c++) {
      const n = noise(c * 1.3, r * 0.7);
      let char: string;
      if (kind === 'tiles') char = (r - floor) % 3 === 0 ? (n < 0.6 ? '-' : '') : (c + r) % 12 === 0 ? '+' : '';
      else if (kind === 'flags') char = n < 0.05 ? '_' : n > 0.97 ? '.' : '';
      else char = n < 0.12 ? (n < 0.05 ? ',' : '.') : '';
      if (char) stamp.add(c, r, char, colour, a);
    }
  }
}

/** Pillars with capitals and bases at the given columns. */
export function pillars(stamp: Stamp, cols: readonly number[], top: number, floor: number, colour: Rgb, alpha = 0.3): void {
  for (const c of cols) {
    stamp.text(c - 1, top, '===', colour, alpha);
    for (let r = top + 1; r < floor; r++) stamp.text(c - 1, r, r % 2 ? '| |' : '|:|', colour, alpha * 0.9);
    stamp.text(c - 1, floor, '[_]', colour, alpha);
  }
}

/** A round arch over columns c0..c1, from `top` down to `floor`. */
export function arch(stamp: Stamp, c0: number, c1: number, top: number, floor: number, colour: Rgb, alpha = 0.28): void {
  const half = (c1 - c0) / 2;
  const rise = Math.max(1, Math.min(half / 2, (floor - top) / 2));
  for (let c = c0; c <= c1; c++) {
    const x = (c - c0 - half) / Math.max(1, half);
    stamp.add(c, top + rise * (1 - Math.sqrt(Math.max(0, 1 - x * x))), x < -0.3 ? '/' : x > 0.3 ? '\\' : '_', colour, alpha);
  }
  for (let r = Math.round(top + rise); r <= floor; r++) {
    stamp.add(c0, r, '|', colour, alpha);
    stamp.add(c1, r, '|', colour, alpha);
  }
}

/** A window through which the outdoor sky shows: its frame, panes, and a panel for the layer every frame. */
export function skyWindow(stamp: Stamp, c0: number, r0: number, c1: number, r1: number, colour: Rgb, panes = true, alpha = 0.34): Part {
  for (let c = c0; c <= c1; c++) {
    stamp.add(c, r0, c === c0 || c === c1 ? '+' : '=', colour, alpha);
    stamp.add(c, r1, c === c0 || c === c1 ? '+' : '=', colour, alpha);
  }
  for (let r = r0 + 1; r < r1; r++) {
    stamp.add(c0, r, '|', colour, alpha);
    stamp.add(c1, r, '|', colour, alpha);
    if (panes) stamp.add(Math.round((c0 + c1) / 2), r, '|', colour, alpha * 0.8);
  }
  if (panes) for (let c = c0 + 1; c < c1; c++) stamp.add(c, Math.round((r0 + r1) / 2), '-', colour, alpha * 0.8);
  return {
    draw(grid) {
      const a = Math.max(0, c0 + 1);
      const b = Math.min(grid.cols - 1, c1 - 1);
      const top = Math.max(0, r0 + 1);
      const bottom = Math.min(grid.rows - 1, r1 - 1);
      if (a <= b && top <= bottom) grid.panel.push([a, top, b, bottom]);
    },
  };
}

const FLAME = rgb(255, 170, 80);

/** Torches on the wall at the given cells, each flickering with its own glow. */
export function torches(cells: readonly [number, number][], colour: Rgb = FLAME, radius = 36): Part {
  return {
    draw(grid, t) {
      cells.forEach(([c, r], i) => {
        const flick = noise(i, Math.floor(t * 8));
        plot(grid, c, r, flick > 0.5 ? '*' : '^', colour, 0.5);
        plot(grid, c, r + 1, '!', rgb(140, 110, 80), 0.35);
        glowAt(grid, c, r, radius * (0.85 + 0.15 * flick), colour, 0.2);
      });
    },
  };
}

/** Candles on their cells: a stick and a small flame that leans now and then. */
export function candles(cells: readonly [number, number][], colour: Rgb = rgb(255, 200, 120), glow = 16): Part {
  return {
    draw(grid, t) {
      cells.forEach(([c, r], i) => {
        plot(grid, c, r, 'i', rgb(220, 210, 190), 0.32);
        const lean = noise(i, Math.floor(t * 5));
        plot(grid, c + (lean > 0.85 ? 1 : 0), r - 1, lean > 0.5 ? "'" : '.', colour, 0.5);
        if (glow) glowAt(grid, c, r - 1, glow * (0.9 + 0.2 * lean), colour, 0.14);
      });
    },
  };
}

/** A chandelier hanging from the ceiling at `col`, its candles swaying a little. */
export function chandelier(col: number, row: number, width: number, colour: Rgb = rgb(255, 210, 130)): Part {
  const metal = rgb(170, 150, 110);
  return {
    draw(grid, t) {
      const s = Math.sin(t * 0.7) * 0.6;
      for (let r = 0; r < row; r++) plot(grid, col, r, '|', metal, 0.26);
      for (let k = -width; k <= width; k++) plot(grid, col + k + s, row, k === 0 ? 'V' : '~', metal, 0.32);
      for (let k = -width; k <= width; k += 2) plot(grid, col + k + s, row - 1, noise(k, Math.floor(t * 6)) > 0.5 ? '*' : "'", colour, 0.5);
      glowAt(grid, col, row, 40 + width * 8, colour, 0.2);
    },
  };
}

/** A hearth of stone at `col` on the floor with a fire burning in it. */
export function hearth(stamp: Stamp, col: number, floor: number, width: number, colour: Rgb = rgb(150, 130, 120)): Part {
  stamp.text(col - 1, floor - 5, '_'.repeat(width + 2), colour, 0.34);
  for (let r = floor - 4; r <= floor; r++) {
    stamp.add(col - 1, r, '|', colour, 0.34);
    stamp.add(col + width, r, '|', colour, 0.34);
  }
  return fire(col, floor - 1, width);
}

const BOOKS = [rgb(180, 80, 70), rgb(90, 120, 170), rgb(120, 160, 90), rgb(200, 170, 90), rgb(150, 100, 160)];

/** Shelves of goods or books over columns c0..c1 and rows r0..r1, a shelf every three rows. */
export function shelves(
  stamp: Stamp,
  c0: number,
  c1: number,
  r0: number,
  r1: number,
  goods = '|[]',
  colours: readonly Rgb[] = BOOKS,
): void {
  const wood = rgb(140, 105, 70);
  for (let r = r0; r <= r1; r += 3) {
    for (let c = c0; c <= c1; c++) {
      stamp.add(c, r, '=', wood, 0.3);
      const n = noise(c, r);
      if (r > r0 && n < 0.7)
        stamp.add(c, r - 1, goods[Math.floor(n * 10) % goods.length], colours[Math.floor(n * 17) % colours.length], 0.3);
      if (r > r0 + 1 && n < 0.25) stamp.add(c, r - 2, goods[0], colours[Math.floor(n * 23) % colours.length], 0.26);
    }
  }
  for (let r = r0; r <= r1; r++) {
    stamp.add(c0 - 1, r, '|', wood, 0.3);
    stamp.add(c1 + 1, r, '|', wood, 0.3);
  }
}

/** A table top over columns c0..c1 on `row` with its legs to the floor. */
export function table(stamp: Stamp, c0: number, c1: number, row: number, floor: number, colour: Rgb = rgb(150, 110, 75), top = '='): void {
  for (let c = c0; c <= c1; c++) stamp.add(c, row, top, colour, 0.32);
  for (let r = row + 1; r <= floor; r++) {
    stamp.add(c0 + 1, r, '|', colour, 0.28);
    stamp.add(c1 - 1, r, '|', colour, 0.28);
  }
}

/** Barrels stacked from `col` along the floor. */
export function barrels(stamp: Stamp, col: number, floor: number, count: number, colour: Rgb = rgb(150, 110, 70)): void {
  for (let i = 0; i < count; i++) {
    const c = col + i * 4;
    stamp.text(c, floor - 1, '(=)', colour, 0.34);
    stamp.text(c, floor, '(_)', colour, 0.34);
    if (i % 2 === 0 && i + 1 < count) stamp.text(c + 2, floor - 3, '(=)', colour, 0.3);
  }
}

/** Banners hanging from the given columns, rippling. */
export function banners(cols: readonly number[], top: number, length: number, colours: readonly Rgb[]): Part {
  return {
    draw(grid, t) {
      cols.forEach((c, i) => {
        const colour = colours[i % colours.length];
        plot(grid, c, top, '=', colour, 0.34);
        for (let k = 1; k <= length; k++) {
          const s = Math.round(Math.sin(t * 1.2 + i + k * 0.5) * 0.5 * (k / length));
          plot(grid, c + s - 1, top + k, '|', colour, 0.3);
          plot(grid, c + s + 1, top + k, '|', colour, 0.3);
          if (k % 2) plot(grid, c + s, top + k, '+', colour, 0.24);
        }
        plot(grid, c, top + length + 1, 'V', colour, 0.32);
      });
    },
  };
}
