// Cellars and caves: rock vaults from sums of sines with what lies in them (the hoard and its dragon
// under a skylight, roots, a mine's rails, drips, cells, coffins, smugglers' crates).
import { rgb, type Rgb } from '../grid';
import { noise } from '../noise';
import { indoor, type RoomOptions } from './indoor';
import { plot, type Part, type Stamp } from './kit';
import { profile } from './land';
import { DRAGON_WIDTH, fire, hoard, sleepingDragon } from './lore';
import { ripples } from './water';

export interface CaveOptions extends RoomOptions {
  /** Rock walls closing in from above and below. */
  vault?: boolean;
  hoard?: boolean;
  dragon?: boolean;
  roots?: boolean;
  rails?: boolean;
  drips?: number;
  bars?: boolean;
  coffins?: number;
  /** The sea seen in the cave mouth. */
  sea?: boolean;
  crates?: number;
  bones?: boolean;
  fires?: number;
  channel?: boolean;
  rats?: boolean;
  /** Stalactites hanging from the vault and stalagmites rising to meet them. */
  stalactites?: number;
  /** Timber frames propping up a tunnel. */
  props?: number;
  /** Burrow mouths in the walls. */
  holes?: number;
}

const ROCK = rgb(130, 120, 115);

export function cave(key: string, o: CaveOptions) {
  return indoor(key, o, ({ env, cols, rows, floor, stamp }) => {
    const parts: Part[] = [];
    let ceiling: Float32Array = new Float32Array(cols);
    if (o.vault) ceiling = vault(stamp, env.random, cols, rows, floor, o.wallColour);
    const mid = Math.round(cols / 2);
    if (o.windows?.kind === 'sky')
      parts.push(lightShaft(mid, Math.max(3, Math.round(rows * 0.16)) + 1, floor - 1, Math.max(3, Math.round(cols * 0.1))));
    if (o.hoard) {
      const half = Math.max(6, Math.round(cols * 0.3));
      parts.push(hoard(stamp, env.random, mid - half, mid + half, floor, Math.max(3, Math.round(rows * 0.14))));
    }
    if (o.dragon)
      parts.push(sleepingDragon(Math.max(0, mid - Math.round(DRAGON_WIDTH / 2)), floor - Math.max(3, Math.round(rows * 0.14)) - 4));
    if (o.roots)
      for (let c = 1; c < cols; c += 3) {
        const len = Math.round(2 + noise(c, 5) * rows * 0.3);
        for (let k = 0; k < len; k++)
          stamp.add(
            c + Math.round(Math.sin(k * 0.6 + c) * 0.8),
            ceiling[c] + k,
            k === len - 1 ? ',' : k % 2 ? '(' : ')',
            rgb(140, 110, 80),
            0.28,
          );
      }
    if (o.rails) {
      for (let c = 0; c < cols; c++) stamp.add(c, floor + 1, c % 3 === 0 ? '+' : '=', rgb(150, 140, 130), 0.32);
      parts.push(mineCart(cols, floor));
    }
    if (o.drips) parts.push(drips(env.random, cols, ceiling, floor, o.drips));
    if (o.bars)
      for (let c = Math.round(cols * 0.2); c < cols * 0.8; c++)
        if (c % 2 === 0) for (let r = Math.round(rows * 0.2); r < floor; r++) stamp.add(c, r, '|', rgb(150, 150, 160), 0.34);
    if (o.coffins) for (let i = 0; i < o.coffins; i++) stamp.art(2 + i * 9, floor - 1, ['/-----\\', '\\_____/'], rgb(140, 120, 100), 0.32);
    if (o.sea) parts.push(ripples(cols, floor + 1, rows - 1, rgb(110, 140, 190), 0.3));
    if (o.crates) for (let i = 0; i < o.crates; i++) stamp.art(2 + i * 5, floor - 1 - (i % 2), ['[#]', '[#]'], rgb(170, 140, 100), 0.32);
    if (o.bones)
      for (let c = 0; c < cols; c += 4)
        if (noise(c, 3) > 0.5) stamp.text(c, floor + 1, noise(c, 4) > 0.5 ? 'o=' : '-=-', rgb(210, 200, 180), 0.26);
    if (o.fires)
      for (let i = 0; i < o.fires; i++) parts.push(fire(Math.round(((i + 0.5) / o.fires) * cols), floor, 2, rgb(255, 130, 60), 0.8));
    if (o.channel) parts.push(ripples(cols, floor + 2, Math.min(rows - 1, floor + 4), rgb(100, 130, 90), 0.45));
    if (o.rats) parts.push(rat(cols, floor + 1));
    if (o.stalactites)
      for (let i = 0; i < o.stalactites; i++) {
        const c = Math.round(((i + noise(i, 8)) / o.stalactites) * cols);
        const top = Math.round(ceiling[Math.min(cols - 1, c)] ?? 0) + 1;
        const down = 2 + Math.round(noise(i, 9) * rows * 0.18);
        for (let k = 0; k < down; k++) stamp.add(c, top + k, k === down - 1 ? 'V' : '|', o.wallColour, 0.3 - k * 0.01);
        const up = 1 + Math.round(noise(i, 10) * rows * 0.08);
        for (let k = 0; k < up; k++) stamp.add(c + 1, floor - k, k === up - 1 ? 'A' : '|', o.wallColour, 0.3);
      }
    if (o.props)
      for (let i = 0; i < o.props; i++) {
        const c = Math.round(((i + 0.5) / o.props) * cols);
        const w = Math.max(4, Math.round(cols * 0.06));
        const top = Math.round(rows * 0.3) + i;
        for (let x = -w; x <= w; x++) stamp.add(c + x, top, '=', rgb(150, 110, 70), 0.34);
        for (let r = top + 1; r <= floor; r++) {
          stamp.add(c - w, r, '|', rgb(150, 110, 70), 0.32);
          stamp.add(c + w, r, '|', rgb(150, 110, 70), 0.32);
        }
      }
    if (o.holes)
      for (let i = 0; i < o.holes; i++) {
        const c = Math.round(((i + 0.5) / o.holes) * cols) - 2;
        const r = Math.round(rows * (0.35 + 0.15 * (i % 2)));
        stamp.art(c, r, [' __ ', '(  )', '`--`'], o.wallColour, 0.32);
        parts.push(eyes(c + 1, r + 1, i));
      }
    return parts;
  });
}

/** Rock closing in from the ceiling and the sides, drawn as its edge and a thinning fill; the ceiling's row per column. */
function vault(stamp: Stamp, random: () => number, cols: number, rows: number, floor: number, colour: Rgb): Float32Array {
  const ceiling = profile(random, cols, rows * 0.1, [
    [1.2, rows * 0.06],
    [4.3, rows * 0.03],
  ]);
  for (let c = 0; c < cols; c++) {
    const edge = Math.max(0, Math.round(ceiling[c]));
    for (let r = 0; r < edge; r++) if (noise(c, r) < 0.3) stamp.add(c, r, r === edge - 1 ? '#' : ':', colour, 0.16);
    stamp.add(c, edge, noise(c, 1) > 0.7 ? 'V' : '~', colour, 0.3);
    const side = Math.abs(c - cols / 2) / (cols / 2);
    if (side > 0.88) for (let r = edge; r < floor; r++) if (noise(c, r) < side - 0.7) stamp.add(c, r, '#', ROCK, 0.2);
  }
  return ceiling;
}

function drips(random: () => number, cols: number, ceiling: Float32Array, floor: number, count: number): Part {
  const at = Array.from({ length: count }, () => Math.floor(random() * cols));
  const phase = at.map(() => random());
  const water = rgb(150, 190, 220);
  return {
    draw(grid, t) {
      at.forEach((c, i) => {
        const top = Math.round(ceiling[c]) + 1;
        plot(grid, c, top - 1, 'V', ROCK, 0.3);
        const p = (t * 0.35 + phase[i]) % 1;
        if (p < 0.85) plot(grid, c, top + ((floor - top) * p * p) / 0.72, "'", water, 0.4);
        else plot(grid, c, floor, p < 0.92 ? '*' : '.', water, 0.35);
      });
    },
  };
}

function mineCart(cols: number, floor: number): Part {
  const iron = rgb(160, 140, 120);
  return {
    draw(grid, t) {
      const c = ((t * 2.5) % (cols + 12)) - 6;
      for (const [dx, dy, ch] of [
        [0, -1, '\\'],
        [1, -1, '#'],
        [2, -1, '#'],
        [3, -1, '#'],
        [4, -1, '/'],
        [1, 0, 'o'],
        [3, 0, 'o'],
      ] as const)
        plot(grid, c + dx, floor + dy, ch, iron, 0.38);
    },
  };
}

function rat(cols: number, row: number): Part {
  const colour = rgb(150, 140, 130);
  return {
    draw(grid, t) {
      const phase = (t * 0.1) % 1;
      if (phase > 0.4) return;
      const c = cols - (phase / 0.4) * (cols + 4);
      plot(grid, c, row, '<', colour, 0.4);
      plot(grid, c + 1, row, 'o', colour, 0.4);
      plot(grid, c + 2, row, '~', colour, 0.34);
    },
  };
}

/** Two eyes blinking in the dark of a burrow now and then. */
function eyes(col: number, row: number, phase: number): Part {
  const colour = rgb(230, 200, 90);
  return {
    draw(grid, t) {
      const cycle = (t * 0.2 + phase * 0.37) % 1;
      if (cycle < 0.5 || (cycle > 0.7 && cycle < 0.72)) return;
      plot(grid, col, row, '.', colour, 0.5);
      plot(grid, col + 1, row, '.', colour, 0.5);
    },
  };
}

/** The skylight's shaft of light falling into a dark room. */
export function lightShaft(col: number, top: number, bottom: number, width: number, colour: Rgb = rgb(200, 210, 230)): Part {
  return {
    draw(grid, t) {
      for (let r = top; r <= bottom; r++) {
        const spread = width + (r - top) * 0.4;
        for (let c = -spread; c <= spread; c += 2) {
          const n = noise(Math.round(col + c), r + Math.floor(t * 0.5));
          if (n < 0.2) plot(grid, col + c, r, '.', colour, 0.14 * (1 - (r - top) / (bottom - top + 1)));
        }
      }
    },
  };
}
