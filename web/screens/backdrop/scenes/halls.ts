// Halls: the great rooms of keep and town, each with its own furniture of state.
import { rgb } from '../grid';
import { indoor, type RoomOptions } from './indoor';
import { glowAt, plot, type Part } from './kit';
import { table } from './room';

export interface HallOptions extends RoomOptions {
  throne?: boolean;
  longTable?: boolean;
  /** Racks of spears and shields. */
  racks?: boolean;
  portraits?: number;
  /** A judge's bench on a dais. */
  bench?: boolean;
  bunks?: number;
  cases?: number;
  clock?: boolean;
  /** A round table with its chairs. */
  round?: boolean;
}

const WOOD = rgb(160, 120, 80);
const GILT = rgb(220, 190, 100);

export function hall(key: string, o: HallOptions) {
  return indoor(key, o, ({ cols, rows, floor, stamp }) => {
    const parts: Part[] = [];
    const mid = Math.round(cols / 2);
    if (o.throne) stamp.art(mid - 3, floor - 5, ['  _^_  ', ' |   | ', ' |   | ', '_|___|_', '/_____\\'], GILT, 0.38);
    if (o.longTable) table(stamp, Math.round(cols * 0.2), Math.round(cols * 0.8), floor + 2, Math.min(rows - 1, floor + 4), WOOD, '=');
    if (o.racks)
      for (let c = 2; c < cols - 4; c += 8) {
        stamp.art(c, floor - 5, ['|  |  |', '|  |  |', 'A  A  A'].reverse(), rgb(170, 170, 180), 0.3);
        stamp.art(c + 1, floor - 1, ['(O) (O)'], rgb(170, 140, 100), 0.32);
      }
    if (o.portraits)
      for (let i = 0; i < o.portraits; i++) {
        const c = Math.round(((i + 0.5) / o.portraits) * cols) - 3;
        stamp.art(c, Math.round(rows * 0.22), ['+-----+', '|  o  |', '| /|\\ |', '+-----+'], GILT, 0.3);
      }
    if (o.bench) stamp.art(mid - 8, floor - 4, ['_________________', '|   [=======]   |', '|_______________|'], WOOD, 0.34);
    if (o.bunks)
      for (let i = 0; i < o.bunks; i++) stamp.art(2 + i * 10, floor - 4, ['|======|', '|      |', '|======|', '|      |'], WOOD, 0.3);
    if (o.cases)
      for (let i = 0; i < o.cases; i++) {
        const c = Math.round(((i + 0.5) / o.cases) * cols) - 3;
        stamp.art(
          c,
          floor - 4,
          ['.-----.', '| ' + '%@&$*'[i % 5] + ' ' + '}{<>'[i % 4] + ' |', '|_____|', ' |   | '],
          rgb(170, 180, 190),
          0.3,
        );
      }
    if (o.clock) parts.push(clockFace(mid, Math.round(rows * 0.25), Math.max(3, Math.round(rows * 0.1))));
    if (o.round) stamp.art(mid - 7, floor, ['   .-------.   ', ' h(         )h ', '   `-------`   '], WOOD, 0.34);
    return parts;
  });
}

/** A round clock face whose hands turn: the minute hand in a minute, the hour hand slowly. */
export function clockFace(col: number, row: number, radius: number): Part {
  const colour = rgb(210, 200, 170);
  return {
    draw(grid, t) {
      for (let k = 0; k < 12; k++) {
        const a = (k / 12) * 6.283;
        plot(grid, col + Math.cos(a) * radius * 1.8, row + Math.sin(a) * radius, k % 3 ? '.' : 'o', colour, 0.34);
      }
      const minute = (t / 60) * 6.283 - Math.PI / 2;
      const hourHand = (t / 720) * 6.283 - Math.PI / 2;
      for (let k = 1; k < radius; k++) plot(grid, col + Math.cos(minute) * k * 1.8, row + Math.sin(minute) * k, '*', colour, 0.36);
      for (let k = 1; k < radius * 0.6; k++)
        plot(grid, col + Math.cos(hourHand) * k * 1.8, row + Math.sin(hourHand) * k, '#', colour, 0.38);
      glowAt(grid, col, row, radius * 9, colour, 0.06);
    },
  };
}
