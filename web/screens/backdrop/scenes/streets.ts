// Town and street scenes: house fronts by noise with their windows, and the street's own life (the
// bell tower, lamps and the lamplighter, moths, a river, a market, a fountain, a gate, graves).
import { rgb, type Rgb } from '../grid';
import type { Scene, SceneEnv } from '../scene';
import { composeScene, glowAt, plot, sizeOf, Stamp, type Part, type SceneLook } from './kit';
import { smoke } from './lore';
import { NIGHT_SKY, openSky } from './outdoor';
import { bellTower, buildHouses, houseRow, moths, streetLamps, windowLights, type House } from './town';
import { reflections, ripples } from './water';
import { floorOf, skyWindow, wall } from './room';

export interface StreetOptions {
  /** Rows of house fronts, far to near. */
  houseRows: 1 | 2;
  /** How many windows switch on and off; the rest stay dark. */
  windows: number;
  bell?: boolean;
  /** The hours the bell rings; every hour when unset. */
  bellHours?: readonly number[];
  lamps?: number;
  lighter?: boolean;
  moths?: boolean;
  river?: boolean;
  market?: boolean;
  fountain?: boolean;
  gate?: boolean;
  graves?: boolean;
  washing?: boolean;
  /** Looking over the roofs: chimneys smoking and a cat. */
  roofs?: boolean;
  lanterns?: boolean;
  houseColour?: Rgb;
  look?: Partial<SceneLook>;
}

const WALL = rgb(120, 120, 150);

export function street(key: string, o: StreetOptions) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const { random, hour } = env;
    const stamp = new Stamp(cols, rows);
    const back = Math.round(rows * 0.5);
    const front = Math.round(rows * 0.68);
    const way = Math.min(rows - 1, front + 2);
    const parts: Part[] = [stamp, ...openSky(env, back - Math.round(rows * 0.12), { clouds: 2 })];
    const seed = key.length * 7.3;
    const houses: House[] = [];
    if (o.houseRows === 2) {
      const far = houseRow(cols, back, [3, Math.max(4, Math.round(rows * 0.12))], seed, [5, 9]);
      buildHouses(stamp, far, o.houseColour ?? WALL, 0.2);
    }
    const near = houseRow(cols, front, [Math.max(4, Math.round(rows * 0.1)), Math.max(6, Math.round(rows * 0.2))], seed + 50);
    houses.push(...near);
    const windowCells = buildHouses(stamp, near, o.houseColour ?? WALL, 0.32);
    for (let c = 0; c < cols; c++) stamp.add(c, way, c % 2 ? '_' : '.', rgb(140, 130, 120), 0.24);
    const lit = spread(random, windowCells, o.windows);
    for (const cell of windowCells) if (!lit.includes(cell)) stamp.add(cell[0], cell[1], '.', WALL, 0.14);
    parts.push(windowLights(random, lit, hour));
    if (o.bell) parts.push(bellTower(stamp, Math.round(cols * 0.7), front, Math.max(8, Math.round(rows * 0.45)), hour, o.bellHours));
    if (o.lamps) {
      const lampCols = Array.from({ length: o.lamps }, (_, i) => Math.round(((i + 0.5) / o.lamps!) * cols));
      const lamps = streetLamps(random, lampCols, way, Math.max(3, Math.round(rows * 0.07)), o.lighter);
      parts.push(lamps);
      if (o.moths) parts.push(moths(lamps));
      if (o.river) {
        const top = way + 2;
        parts.push(
          ripples(cols, top, rows - 1),
          reflections(() => lamps.light, lampCols, top, rows - 1, rgb(255, 196, 110)),
        );
        for (let c = 0; c < cols; c++) stamp.add(c, way + 1, '=', rgb(140, 130, 120), 0.26);
      }
    } else if (o.river) parts.push(ripples(cols, way + 2, rows - 1));
    if (o.market)
      for (let i = 0; i < 4; i++) {
        const c = Math.round(((i + 0.5) / 4) * cols) - 4;
        stamp.art(c, way - 3, ['/~~~~~~\\', '|      |', '|_oO*o_|'], [rgb(200, 90, 80), rgb(90, 150, 200), rgb(210, 180, 80)][i % 3], 0.32);
      }
    if (o.fountain) parts.push(fountain(stamp, Math.round(cols * 0.45), way + 1));
    if (o.gate) {
      const c = Math.round(cols * 0.5);
      for (let x = 0; x < cols; x++) stamp.add(x, front - 6, x % 2 ? '_' : 'n', rgb(150, 140, 130), 0.3);
      stamp.art(
        c - 5,
        front - 7,
        [' _n_n_n_n_ ', '|         |', '|  /   \\  |', '| |     | |', '| |     | |', '| |     | |', '|_|     |_|'],
        rgb(160, 150, 140),
        0.36,
      );
    }
    if (o.graves)
      for (let i = 0; i < Math.max(4, Math.round(cols / 10)); i++) {
        const c = Math.round(random() * (cols - 3));
        const r = way + 1 + Math.round(random() * Math.max(0, rows - way - 3));
        stamp.art(c, r - 1, i % 3 ? ['.-.', '| |'] : [' + ', '-|-'], rgb(160, 160, 170), 0.3);
      }
    if (o.washing) parts.push(washingLines(cols, Math.round(rows * 0.35), 3));
    if (o.roofs) {
      for (const h of near.filter((_, i) => i % 2 === 0)) parts.push(smoke(h.col + 1, h.top - 3, 7, 3));
      parts.push(cat(Math.round(cols * 0.3), (near[1]?.top ?? front) - 2));
    }
    if (o.lanterns) parts.push(lanternStrings(cols, Math.round(rows * 0.4), 3));
    return composeScene(key, { sky: NIGHT_SKY, ...o.look }, parts);
  };
}

/** `count` cells spread over the list: every n-th, so the lights fall on many houses. */
function spread<T>(random: () => number, cells: readonly T[], count: number): T[] {
  if (cells.length <= count) return [...cells];
  const step = cells.length / count;
  const offset = random() * step;
  return Array.from({ length: count }, (_, i) => cells[Math.floor(offset + i * step) % cells.length]);
}

function fountain(stamp: Stamp, col: number, row: number): Part {
  stamp.art(col - 4, row, ['\\_______/', ' \\_____/'], rgb(160, 160, 170), 0.34);
  const water = rgb(150, 190, 230);
  return {
    draw(grid, t) {
      for (let k = 0; k < 6; k++) {
        const age = (t * 0.8 + k / 6) % 1;
        const side = k % 2 ? 1 : -1;
        plot(grid, col + side * age * 3, row - 3 + 4 * (age - 0.5) ** 2 * 4 - 1, age < 0.5 ? "'" : '.', water, 0.4);
      }
      plot(grid, col, row - 3, '*', water, 0.4);
    },
  };
}

function washingLines(cols: number, row: number, lines: number): Part {
  const colours = [rgb(200, 190, 170), rgb(150, 170, 210), rgb(210, 140, 140)];
  return {
    draw(grid, t) {
      for (let l = 0; l < lines; l++) {
        const r0 = row + l * 3;
        for (let c = 0; c < cols; c++) {
          const sag = Math.round(Math.sin((c / cols) * 3.14) * 1.5);
          if (c % 2) plot(grid, c, r0 + sag, '-', rgb(120, 110, 100), 0.12);
          if ((c + l * 5) % 9 < 3) plot(grid, c + (Math.sin(t * 2 + c) > 0.6 ? 1 : 0), r0 + sag + 1, 'm', colours[(c + l) % 3], 0.3);
        }
      }
    },
  };
}

function cat(col: number, row: number): Part {
  const colour = rgb(60, 60, 70);
  return {
    draw(grid, t) {
      const tail = Math.sin(t * 1.5) > 0 ? '(' : ')';
      plot(grid, col, row, '^', colour, 0.5);
      plot(grid, col + 1, row, '^', colour, 0.5);
      plot(grid, col, row + 1, 'o', colour, 0.5);
      plot(grid, col + 1, row + 1, 'o', colour, 0.5);
      plot(grid, col + 2, row + 1, tail, colour, 0.45);
    },
  };
}

function lanternStrings(cols: number, row: number, lines: number): Part {
  const colours = [rgb(255, 120, 80), rgb(255, 200, 90), rgb(240, 140, 180)];
  return {
    draw(grid, t) {
      for (let l = 0; l < lines; l++) {
        const r0 = row + l * 4;
        for (let c = 0; c < cols; c++) {
          const sag = Math.round(Math.sin((c / cols) * 3.14) * 2);
          if (c % 7 !== 3) {
            plot(grid, c, r0 + sag, '-', rgb(110, 100, 90), 0.18);
            continue;
          }
          const colour = colours[(c + l) % 3];
          const sway = Math.round(Math.sin(t * 1.3 + c) * 0.5);
          plot(grid, c + sway, r0 + sag + 1, 'O', colour, 0.5);
          glowAt(grid, c + sway, r0 + sag + 1, 18, colour, 0.14);
        }
      }
    },
  };
}

/** A covered arcade of shops under a glass roof that shows the sky. */
export function arcade(key: string, look: Partial<SceneLook> = {}) {
  return (env: SceneEnv): Scene => {
    const { cols, rows } = sizeOf(env);
    const { random, hour } = env;
    const stamp = new Stamp(cols, rows);
    const floor = Math.round(rows * 0.8);
    const iron = rgb(150, 150, 160);
    const roof = skyWindow(stamp, 0, 0, cols - 1, Math.round(rows * 0.25), iron, false);
    for (let c = 0; c < cols; c += 6) for (let r = 1; r < Math.round(rows * 0.25); r++) stamp.add(c, r, '\\', iron, 0.24);
    wall(stamp, floor, 'panel', rgb(140, 120, 100), 0.12);
    floorOf(stamp, floor, 'tiles', rgb(170, 160, 150));
    const fronts: [number, number][] = [];
    for (let c = 2; c + 8 < cols; c += 11) {
      stamp.art(c, floor - 6, ['._______.', '|       |', '| [] [] |', '|       |', '|  | |  |', '|__|_|__|'], rgb(170, 150, 120), 0.3);
      fronts.push([c + 3, floor - 4], [c + 6, floor - 4]);
    }
    return composeScene(
      key,
      {
        sky: [
          [0, '#0d0c12'],
          [1, '#1b1820'],
        ],
        out: NIGHT_SKY,
        ...look,
      },
      [stamp, roof, windowLights(random, fronts, hour, 0.7)],
    );
  };
}
