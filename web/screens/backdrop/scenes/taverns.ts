// Taverns and shops: a counter with its bottles and mugs, and each trade's own workplace (an anvil
// and its sparks, an oven, jars, scales and coins, a clock's pendulum, a lamp swinging over a dive).
import { rgb } from '../grid';
import { noise } from '../noise';
import { indoor, type RoomOptions } from './indoor';
import { glowAt, plot, type Part } from './kit';
import { fire, smoke } from './lore';

export interface TavernOptions extends RoomOptions {
  bar?: boolean;
  bed?: boolean;
  anvil?: boolean;
  oven?: boolean;
  jars?: boolean;
  scales?: boolean;
  pendulum?: boolean;
  swingingLamp?: boolean;
  teapots?: number;
  /** A wall of lit candles for sale. */
  candleWall?: boolean;
  /** Sacks and crates of general goods. */
  sacks?: number;
}

const WOOD = rgb(160, 120, 80);

export function tavern(key: string, o: TavernOptions) {
  return indoor(key, o, ({ cols, rows, floor, stamp }) => {
    const parts: Part[] = [];
    const mid = Math.round(cols / 2);
    if (o.bar) {
      for (let c = Math.round(cols * 0.3); c < cols; c++) {
        stamp.add(c, floor - 2, '=', WOOD, 0.36);
        stamp.add(c, floor - 1, c % 4 ? ' ' : '|', WOOD, 0.3);
        if (c % 3 === 0)
          stamp.add(
            c,
            Math.round(rows * 0.3),
            noise(c, 1) > 0.5 ? 'I' : 'i',
            [rgb(120, 200, 120), rgb(200, 120, 90), rgb(200, 190, 120)][c % 3],
            0.32,
          );
      }
      for (let c = Math.round(cols * 0.3); c < cols; c++) stamp.add(c, Math.round(rows * 0.3) + 1, '=', WOOD, 0.28);
      for (let c = Math.round(cols * 0.35); c < cols - 2; c += 7) stamp.text(c, floor - 3, 'U', rgb(220, 200, 150), 0.36);
      parts.push(smoke(Math.round(cols * 0.4), floor - 4, 5, 2, rgb(190, 180, 170)));
    }
    if (o.bed) stamp.art(mid - 6, floor - 2, ['|_________|', '|o  ~~~~~ |', '|_________|'], WOOD, 0.32);
    if (o.anvil) {
      stamp.art(mid - 3, floor - 2, ['_______', ' \\   / ', ' _|_|_ '], rgb(160, 160, 170), 0.38);
      parts.push(sparks(mid, floor - 3), fire(Math.round(cols * 0.15), floor - 1, 4, rgb(255, 120, 40), 1.3));
    }
    if (o.oven) {
      const c = Math.round(cols * 0.6);
      stamp.art(
        c - 4,
        floor - 6,
        ['  _____  ', ' /     \\ ', '|       |', '|  ___  |', '| |   | |', '|_|___|_|'],
        rgb(170, 140, 120),
        0.34,
      );
      parts.push(fire(c - 1, floor - 2, 3, rgb(255, 140, 60), 1.2), smoke(c, floor - 7, 6, 1));
      stamp.art(2, floor - 1, ['(__) (__) (__)'], rgb(220, 180, 120), 0.34);
    }
    if (o.jars)
      for (let r = Math.round(rows * 0.25); r < floor - 2; r += 3)
        for (let c = 2; c < cols - 2; c += 3)
          if (noise(c, r) > 0.3) stamp.add(c, r, 'U', [rgb(140, 200, 140), rgb(200, 140, 180), rgb(200, 180, 120)][(c + r) % 3], 0.3);
    if (o.scales) parts.push(scales(mid, floor - 6));
    if (o.pendulum) parts.push(pendulum(Math.round(cols * 0.75), Math.round(rows * 0.2), Math.max(4, Math.round(rows * 0.25))));
    if (o.swingingLamp) parts.push(swingingLamp(mid, Math.max(3, Math.round(rows * 0.3))));
    if (o.teapots)
      for (let i = 0; i < o.teapots; i++) {
        const c = Math.round(((i + 0.5) / o.teapots) * cols);
        stamp.art(c - 3, floor, ['  _  ', '_(_)>', '|___|'], rgb(190, 160, 130), 0.3);
        parts.push(smoke(c - 1, floor - 1, 4, 1));
      }
    if (o.candleWall) parts.push(candleWall(cols, Math.round(rows * 0.2), floor - 2));
    if (o.sacks) for (let i = 0; i < o.sacks; i++) stamp.art(2 + i * 6, floor - 1, [' __ ', '(##)'], rgb(190, 170, 120), 0.3);
    return parts;
  });
}

function sparks(col: number, row: number): Part {
  const colour = rgb(255, 200, 90);
  return {
    draw(grid, t) {
      const strike = t % 1.4;
      plot(grid, col, row - (strike < 0.15 ? 0 : 2), 'T', rgb(170, 170, 180), 0.4);
      if (strike > 0.5) return;
      for (let k = 0; k < 6; k++) {
        const a = -0.3 - k * 0.45;
        const d = strike * 14;
        plot(grid, col + Math.cos(a) * d, row + Math.sin(a) * d * 0.5 + strike * strike * 8, '.', colour, 0.5 * (1 - strike * 2));
      }
      glowAt(grid, col, row, 30, colour, 0.2 * (1 - strike * 2));
    },
  };
}

function scales(col: number, row: number): Part {
  const brass = rgb(220, 190, 100);
  return {
    draw(grid, t) {
      const tilt = Math.round(Math.sin(t * 0.7));
      for (let k = 0; k < 6; k++) plot(grid, col, row + k, '|', brass, 0.34);
      for (let k = -5; k <= 5; k++) plot(grid, col + k, row + Math.round((k / 5) * tilt), '-', brass, 0.36);
      plot(grid, col - 5, row - tilt + 1, 'U', brass, 0.4);
      plot(grid, col + 5, row + tilt + 1, 'U', brass, 0.4);
      plot(grid, col - 5, row - tilt, 'o', rgb(240, 210, 90), 0.45);
    },
  };
}

function pendulum(col: number, row: number, length: number): Part {
  const brass = rgb(210, 180, 110);
  return {
    draw(grid, t) {
      const a = Math.sin(t * 2.2) * 0.35;
      for (let k = 1; k <= length; k++)
        plot(grid, col + Math.sin(a) * k * 1.8, row + Math.cos(a) * k, k === length ? 'O' : '|', brass, 0.36);
      plot(grid, col, row, '+', brass, 0.4);
    },
  };
}

function swingingLamp(col: number, length: number): Part {
  const light = rgb(255, 190, 100);
  return {
    draw(grid, t) {
      const a = Math.sin(t * 0.9) * 0.3;
      for (let k = 0; k < length; k++) plot(grid, col + Math.sin(a) * k * 1.8, Math.cos(a) * k, '|', rgb(120, 110, 100), 0.26);
      const c = col + Math.sin(a) * length * 1.8;
      const r = Math.cos(a) * length;
      plot(grid, c, r, 'A', light, 0.45);
      glowAt(grid, Math.round(c), Math.round(r), 60, light, 0.26);
    },
  };
}

function candleWall(cols: number, top: number, bottom: number): Part {
  const flame = rgb(255, 200, 110);
  return {
    draw(grid, t) {
      for (let r = top; r <= bottom; r += 3)
        for (let c = 2; c < cols - 2; c += 3) {
          plot(grid, c, r, 'i', rgb(230, 220, 200), 0.3);
          plot(grid, c, r - 1, noise(c + r, Math.floor(t * 5)) > 0.5 ? "'" : '.', flame, 0.45);
        }
      glowAt(grid, cols / 2, (top + bottom) / 2, cols * 4, flame, 0.12);
    },
  };
}
