// Temples: altars and their candles, a rose window onto the sky, statues, incense, a bell that rings
// the set hours, and each faith's own mark (a brazier, skulls, the moon through the roof, waves, vines).
import { rgb, type Rgb } from '../grid';
import { indoor, type RoomOptions } from './indoor';
import { glowAt, plot, type Part } from './kit';
import { fire, smoke } from './lore';
import { onNewHour } from './sky';
import { ring } from './town';
import { grass } from './land';

export interface TempleOptions extends RoomOptions {
  altar?: boolean;
  statue?: boolean;
  /** A round window of coloured glass high on the back wall. */
  rose?: readonly Rgb[];
  /** A great bell swinging on the given hours (every hour when empty). */
  bell?: readonly number[];
  incense?: boolean;
  brazier?: boolean;
  skulls?: boolean;
  waves?: boolean;
  vines?: boolean;
}

const STONE = rgb(180, 175, 165);

export function temple(key: string, o: TempleOptions) {
  return indoor(key, o, ({ env, cols, rows, floor, stamp }) => {
    const parts: Part[] = [];
    const mid = Math.round(cols / 2);
    if (o.altar) stamp.art(mid - 5, floor - 2, ['___________', '|  _/^\\_  |', '|_________|'], STONE, 0.36);
    if (o.statue) stamp.art(mid - 2, floor - 10, ['  O  ', ' /|\\ ', '/ | \\', '  |  ', ' / \\ ', '/   \\', '|___|'], STONE, 0.32);
    if (o.rose) parts.push(roseWindow(mid, Math.round(rows * 0.2), Math.max(2, Math.round(rows * 0.1)), o.rose));
    if (o.bell) parts.push(greatBell(env.hour, mid, Math.round(rows * 0.22), o.bell));
    if (o.incense) parts.push(smoke(mid - 6, floor - 3, 8, 1), smoke(mid + 6, floor - 3, 8, -1));
    if (o.brazier) {
      stamp.art(mid - 3, floor - 2, ['\\_____/', '  | |  ', ' /   \\ '], rgb(170, 140, 100), 0.36);
      parts.push(fire(mid - 2, floor - 3, 5, rgb(255, 130, 50), 1.6));
    }
    if (o.skulls)
      for (let r = Math.round(rows * 0.15); r < floor - 1; r += 2)
        for (let c = 1; c < cols - 2; c += 4) if ((c + r) % 3 !== 0) stamp.text(c, r, r % 4 ? 'o o' : '(_)', rgb(210, 200, 180), 0.18);
    if (o.waves) parts.push(carvedWaves(cols, Math.round(rows * 0.62)));
    if (o.vines) parts.push(grass(cols, Math.round(rows * 0.5), 0, 0.06, rgb(100, 160, 90), 0.4));
    return parts;
  });
}

/** Coloured panes in a ring, their colours shifting slowly as if the light behind them moved. */
function roseWindow(col: number, row: number, radius: number, colours: readonly Rgb[]): Part {
  return {
    draw(grid, t) {
      for (let k = 0; k <= radius; k++) {
        const dots = Math.max(1, k * 8);
        for (let d = 0; d < dots; d++) {
          const a = (d / dots) * 6.283;
          const colour = colours[(d + k + Math.floor(t * 0.2)) % colours.length];
          plot(grid, col + Math.cos(a) * k * 1.8, row + Math.sin(a) * k, k === radius ? 'o' : '*', colour, 0.34);
        }
      }
      glowAt(grid, col, row, radius * 16, colours[0], 0.12);
    },
  };
}

export const BELL_SWING_S = 6;

/** A great bell hanging at (col, row): on each set hour it swings for 6 s and sends out a ring of dots. */
function greatBell(hour: { readonly stamp: number; readonly n: number }, col: number, row: number, hours: readonly number[]): Part {
  const bronze = rgb(210, 170, 90);
  let rungAt = -Infinity;
  const watch = onNewHour(hour, (t) => {
    if (!hours.length || hours.includes(hour.n)) rungAt = t;
  });
  return {
    draw(grid, t) {
      watch(t);
      const age = t - rungAt;
      const swing = age < BELL_SWING_S ? Math.round(Math.sin(age * 4) * 2 * (1 - age / BELL_SWING_S)) : 0;
      for (let r = 0; r < row - 2; r++) plot(grid, col, r, '|', bronze, 0.26);
      plot(grid, col + swing, row - 2, '_', bronze, 0.4);
      plot(grid, col - 1 + swing, row - 1, '/', bronze, 0.4);
      plot(grid, col + 1 + swing, row - 1, '\\', bronze, 0.4);
      for (let k = -2; k <= 2; k++) plot(grid, col + k + swing, row, k === 0 ? 'o' : '-', bronze, 0.42);
      if (age < BELL_SWING_S) ring(grid, col, row, age * 4, 0.4 * (1 - age / BELL_SWING_S), bronze);
    },
  };
}

function carvedWaves(cols: number, row: number): Part {
  const colour = rgb(120, 170, 200);
  return {
    draw(grid, t) {
      for (let c = 0; c < cols; c++) plot(grid, c, row + Math.round(Math.sin(c * 0.3 + t * 0.5)), '~', colour, 0.26);
    },
  };
}
