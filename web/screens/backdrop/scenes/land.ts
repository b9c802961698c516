// The land: mountain and hill profiles from sums of sines, grass and crops moving in the wind, trees.
import { rgb, type Grid, type Rgb } from '../grid';
import { noise } from '../noise';
import { between, plot, type Part, type Stamp } from './kit';

/** One sine of a profile: cycles across the width, and its height in rows. */
export type Wave = readonly [cycles: number, rows: number];

/** The top row of a profile for every column: `base` plus the waves, each at a random phase. */
export function profile(random: () => number, cols: number, base: number, waves: readonly Wave[]): Float32Array {
  const phases = waves.map(() => random() * 6.283);
  const top = new Float32Array(cols);
  for (let c = 0; c < cols; c++) {
    let h = base;
    waves.forEach(([cycles, rows], i) => (h += rows * Math.sin((c / Math.max(1, cols)) * cycles * 6.283 + phases[i])));
    top[c] = h;
  }
  return top;
}

export interface RidgeLook {
  edge: Rgb;
  fill: Rgb;
  alpha: number;
  /** How many rows under the edge get a sparse fill. */
  depth: number;
  /** Rows above this one are snow. */
  snowRow?: number;
  fillChars?: string;
}

/** A ridge's edge in slope characters and a thinning fill under it. */
export function ridge(stamp: Stamp, top: Float32Array, look: RidgeLook): void {
  const chars = look.fillChars ?? '.:.';
  for (let c = 0; c < top.length; c++) {
    const r = Math.round(top[c]);
    const slope = (top[Math.min(top.length - 1, c + 1)] ?? top[c]) - (top[Math.max(0, c - 1)] ?? top[c]);
    const peak = c > 0 && c < top.length - 1 && top[c] < top[c - 1] && top[c] <= top[c + 1];
    const edge = peak ? '^' : slope < -0.5 ? '/' : slope > 0.5 ? '\\' : '_';
    const snowy = look.snowRow !== undefined && r < look.snowRow;
    stamp.add(c, r, edge, snowy ? rgb(230, 235, 245) : look.edge, look.alpha);
    for (let k = 1; k <= look.depth; k++) {
      if (noise(c, r + k) > 0.55) continue;
      const cold = look.snowRow !== undefined && r + k < look.snowRow;
      stamp.add(
        c,
        r + k,
        cold ? '*' : chars[(c + k) % chars.length],
        cold ? rgb(220, 228, 240) : look.fill,
        look.alpha * (1 - k / (look.depth + 2)),
      );
    }
  }
}

/** Blades of grass from `top` to the bottom row that lean with a travelling gust. */
export function grass(cols: number, rows: number, top: number, density: number, colour: Rgb, wind = 1): Part {
  const cells: number[] = [];
  for (let r = Math.max(0, Math.round(top)); r < rows; r++)
    for (let c = 0; c < cols; c++) if (noise(c * 1.7, r * 2.3) < density) cells.push(r * cols + c);
  const list = Int32Array.from(cells);
  return {
    draw(grid, t) {
      for (let i = 0; i < list.length; i++) {
        const c = list[i] % cols;
        const r = (list[i] - c) / cols;
        const lean = Math.sin(t * 1.6 * wind - c * 0.16 + r * 0.3) * wind;
        const char = lean > 0.8 ? '/' : lean < -0.8 ? '\\' : (c + r) % 3 ? ',' : "'";
        plot(grid, c, r, char, colour, 0.2 + 0.12 * ((r - top) / Math.max(1, rows - top)));
      }
    },
  };
}

export type TreeKind = 'pine' | 'oak' | 'dead' | 'willow' | 'apple' | 'birch';

export interface Tree {
  col: number;
  /** The row the trunk stands on. */
  row: number;
  height: number;
  kind: TreeKind;
}

/** Trees along a band of rows, spaced by noise, taller nearer the bottom. */
export function plantTrees(
  random: () => number,
  cols: number,
  rowFrom: number,
  rowTo: number,
  count: number,
  kinds: readonly TreeKind[],
  height: [number, number],
): Tree[] {
  const trees: Tree[] = [];
  for (let i = 0; i < count; i++) {
    const row = Math.round(between(random, rowFrom, rowTo));
    const near = (row - rowFrom) / Math.max(1, rowTo - rowFrom);
    trees.push({
      col: Math.floor(random() * cols),
      row,
      height: Math.round(height[0] + (height[1] - height[0]) * (0.4 * random() + 0.6 * near)),
      kind: kinds[Math.floor(random() * kinds.length) % kinds.length],
    });
  }
  return trees.sort((a, b) => a.row - b.row);
}

const LEAF: Record<TreeKind, Rgb> = {
  pine: rgb(70, 120, 90),
  oak: rgb(90, 130, 70),
  dead: rgb(110, 100, 90),
  willow: rgb(110, 150, 90),
  apple: rgb(90, 135, 70),
  birch: rgb(150, 170, 120),
};
const BARK = rgb(120, 95, 70);

/** Trees whose crowns sway with the wind, more at the top. */
export function trees(list: readonly Tree[], wind = 1): Part {
  return {
    draw(grid, t) {
      for (const tree of list) drawTree(grid, tree, Math.sin(t * 1.1 + tree.col * 0.37) * wind);
    },
  };
}

function drawTree(grid: Grid, tree: Tree, sway: number): void {
  const { col, row, height, kind } = tree;
  const leaf = LEAF[kind];
  const a = 0.28 + Math.min(0.2, height * 0.025);
  plot(grid, col, row, '|', kind === 'birch' ? rgb(200, 200, 190) : BARK, a);
  for (let k = 1; k < height; k++) {
    const r = row - k;
    const s = Math.round((sway * k) / Math.max(2, height));
    const up = height - k;
    if (kind === 'pine') {
      const w = Math.max(0, Math.floor(up / 2));
      if (k === height - 1) plot(grid, col + s, r, '^', leaf, a);
      else {
        plot(grid, col + s - w - 1, r, '/', leaf, a);
        plot(grid, col + s + w + 1, r, '\\', leaf, a);
        for (let x = -w; x <= w; x++) if ((x + k) % 2 === 0) plot(grid, col + s + x, r, '^', leaf, a * 0.8);
      }
    } else if (kind === 'dead') {
      plot(grid, col + s, r, k % 2 ? '|' : 'Y', BARK, a);
      if (k % 2 === 0) plot(grid, col + s + (k % 4 ? 1 : -1), r, k % 4 ? '/' : '\\', BARK, a * 0.8);
    } else if (kind === 'willow') {
      if (k < height / 2) plot(grid, col, r, '|', BARK, a);
      else
        for (let x = -3; x <= 3; x++)
          plot(grid, col + x + (Math.abs(x) > 1 ? s : 0), r + (Math.abs(x) > 2 ? 1 : 0), Math.abs(x) > 1 ? ';' : '(', leaf, a * 0.8);
    } else {
      if (k < Math.ceil(height / 3)) {
        plot(grid, col, r, kind === 'birch' ? '!' : '|', kind === 'birch' ? rgb(200, 200, 190) : BARK, a);
        continue;
      }
      const w = Math.round(Math.sin(((k - height / 3) / (height - height / 3)) * 3.14) * (1 + height / 3));
      for (let x = -w; x <= w; x++) {
        const fruit = kind === 'apple' && noise(col + x, r) > 0.85;
        plot(grid, col + s + x, r, fruit ? 'o' : (x + k) % 3 ? '@' : '&', fruit ? rgb(220, 80, 70) : leaf, a * (fruit ? 1 : 0.75));
      }
    }
  }
}

/** Crop rows in furrows, their heads nodding with the wind. */
export function crops(cols: number, rows: number, top: number, colour: Rgb, char = 'Y'): Part {
  return {
    draw(grid, t) {
      for (let r = Math.round(top); r < rows; r += 2)
        for (let c = (r / 2) % 2; c < cols; c += 2) {
          const lean = Math.sin(t * 1.3 - c * 0.12 + r);
          plot(grid, c + (lean > 0.6 ? 1 : 0), r, lean > 0.6 ? '/' : char, colour, 0.2 + (0.2 * (r - top)) / Math.max(1, rows - top));
        }
    },
  };
}

/** A fence of posts and rails along one row. */
export function fence(stamp: Stamp, from: number, to: number, row: number, colour = rgb(130, 105, 80)): void {
  for (let c = Math.round(from); c <= to; c++) stamp.add(c, row, c % 4 === 0 ? '+' : '-', colour, 0.32);
}

/** A road narrowing toward the horizon row from the bottom. */
export function road(stamp: Stamp, cols: number, rows: number, horizon: number, centre: number, colour = rgb(150, 130, 100)): void {
  for (let r = Math.round(horizon); r < rows; r++) {
    const half = 1 + ((r - horizon) / Math.max(1, rows - horizon)) * cols * 0.22;
    const bend = Math.sin((r - horizon) * 0.15) * 2;
    stamp.add(centre + bend - half, r, '/', colour, 0.3);
    stamp.add(centre + bend + half, r, '\\', colour, 0.3);
    if (r % 3 === 0) stamp.add(centre + bend, r, ':', colour, 0.18);
  }
}

/** A low fog bank drifting over the rows between top and bottom. */
export function groundFog(cols: number, top: number, bottom: number): Part {
  const colour = rgb(170, 180, 200);
  return {
    draw(grid, t) {
      for (let r = top; r <= bottom; r++)
        for (let c = 0; c < cols; c++) {
          const v = Math.sin(c * 0.21 + t * 0.3 + r) + Math.sin(c * 0.07 - t * 0.17);
          if (v > 1.1) plot(grid, c, r, '~', colour, 0.1 + 0.05 * (v - 1.1));
        }
    },
  };
}
