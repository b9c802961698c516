// Classrooms and studies: the schoolroom's chalkboard, and the tools of each study (flasks, a
// telescope, a globe, gears, practice dummies, a floating book).
import { rgb } from '../grid';
import { noise } from '../noise';
import { indoor, type RoomOptions } from './indoor';
import { glowAt, plot, type Part } from './kit';
import { chalkboard } from './lore';
import { table } from './room';
import { clockFace } from './halls';

export interface StudyOptions extends RoomOptions {
  chalkboard?: boolean;
  desks?: number;
  flasks?: number;
  telescope?: boolean;
  globe?: boolean;
  gears?: number;
  dummies?: number;
  floatingBook?: boolean;
  maps?: boolean;
  orrery?: boolean;
  clock?: boolean;
}

const WOOD = rgb(160, 120, 80);

export function study(key: string, o: StudyOptions) {
  return indoor(key, o, ({ cols, rows, floor, stamp }) => {
    const parts: Part[] = [];
    const mid = Math.round(cols / 2);
    if (o.chalkboard) {
      const half = Math.max(8, Math.min(26, Math.round(cols * 0.3)));
      const top = Math.max(1, Math.round(rows * 0.12));
      const bottom = Math.max(top + 4, Math.min(floor - 4, top + Math.round(rows * 0.32)));
      parts.push(chalkboard(stamp, mid - half, top, mid + half, bottom, [Math.min(cols - 2, mid + half + 3), floor - 3]));
      table(stamp, mid + half - 2, Math.min(cols - 1, mid + half + 6), floor - 2, floor, WOOD);
    }
    if (o.desks)
      for (let i = 0; i < o.desks; i++) {
        const c = Math.round(((i % 4) + 0.5) * (cols / 4)) - 3;
        const r = floor + 2 + Math.floor(i / 4) * 3;
        if (r < rows) stamp.art(c, r - 1, [' o  ', '[==]'], WOOD, 0.3);
      }
    if (o.flasks) parts.push(flasks(Math.round(cols * 0.25), floor - 1, o.flasks));
    if (o.telescope)
      stamp.art(mid - 4, floor - 6, ['      //', '     //', '    //', '   /\\', '  /  \\', ' /    \\'], rgb(190, 170, 120), 0.36);
    if (o.globe) stamp.art(Math.round(cols * 0.7), floor - 5, [' .--. ', '( () )', " `--' ", '  ||  ', ' _||_ '], rgb(120, 160, 190), 0.34);
    if (o.gears)
      for (let i = 0; i < o.gears; i++)
        parts.push(gear(Math.round(((i + 0.5) / o.gears) * cols), Math.round(rows * (0.3 + 0.15 * (i % 2))), 2 + (i % 3), i % 2 ? 1 : -1));
    if (o.dummies)
      for (let i = 0; i < o.dummies; i++)
        stamp.art(
          Math.round(((i + 0.5) / o.dummies) * cols) - 2,
          floor - 4,
          ['  O  ', '-+#+-', '  #  ', '  |  ', ' _|_ '],
          rgb(180, 160, 120),
          0.32,
        );
    if (o.floatingBook) parts.push(floatingBook(mid, Math.round(rows * 0.4)));
    if (o.maps)
      for (let i = 0; i < 3; i++) {
        const c = Math.round(((i + 0.5) / 3) * cols) - 5;
        stamp.art(c, Math.round(rows * 0.2), ['+--------+', '| ~ /\\ . |', '|.~~  ^ x|', '+--------+'], rgb(200, 180, 130), 0.28);
      }
    if (o.orrery) parts.push(orrery(Math.round(cols * 0.75), Math.round(rows * 0.45)));
    if (o.clock) parts.push(clockFace(mid, Math.round(rows * 0.3), Math.max(3, Math.round(rows * 0.12))));
    return parts;
  });
}

function flasks(col: number, row: number, count: number): Part {
  const colours = [rgb(120, 230, 140), rgb(230, 120, 200), rgb(120, 180, 240), rgb(240, 200, 90)];
  return {
    draw(grid, t) {
      for (let i = 0; i < count; i++) {
        const c = col + i * 4;
        const colour = colours[i % colours.length];
        plot(grid, c, row - 2, '|', colour, 0.3);
        plot(grid, c - 1, row - 1, '/', colour, 0.3);
        plot(grid, c, row - 1, noise(i, Math.floor(t * 4)) > 0.5 ? 'o' : '.', colour, 0.45);
        plot(grid, c + 1, row - 1, '\\', colour, 0.3);
        plot(grid, c, row, '_', colour, 0.3);
        const bubble = (t * 0.6 + i * 0.37) % 1;
        plot(grid, c, row - 3 - bubble * 4, bubble < 0.5 ? 'o' : '.', colour, 0.35 * (1 - bubble));
        glowAt(grid, c, row - 1, 16, colour, 0.14);
      }
    },
  };
}

/** A gear of `radius` cells turning one way or the other. */
function gear(col: number, row: number, radius: number, turn: number): Part {
  const brass = rgb(210, 170, 90);
  const teeth = radius * 6;
  return {
    draw(grid, t) {
      for (let k = 0; k < teeth; k++) {
        const a = (k / teeth) * 6.283 + turn * t * (0.8 / radius);
        plot(grid, col + Math.cos(a) * radius * 1.8, row + Math.sin(a) * radius, k % 2 ? '#' : '+', brass, 0.32);
      }
      plot(grid, col, row, 'O', brass, 0.4);
    },
  };
}

function floatingBook(col: number, row: number): Part {
  const colour = rgb(210, 190, 150);
  const magic = rgb(170, 150, 255);
  return {
    draw(grid, t) {
      const y = row + Math.sin(t * 0.8) * 1.5;
      const flap = Math.floor(t * 1.5) % 2;
      plot(grid, col - 2, y - flap, '/', colour, 0.4);
      plot(grid, col - 1, y, '_', colour, 0.4);
      plot(grid, col, y, 'V', colour, 0.4);
      plot(grid, col + 1, y, '_', colour, 0.4);
      plot(grid, col + 2, y - flap, '\\', colour, 0.4);
      glowAt(grid, col, Math.round(y), 30, magic, 0.16);
    },
  };
}

function orrery(col: number, row: number): Part {
  const brass = rgb(210, 180, 110);
  return {
    draw(grid, t) {
      plot(grid, col, row, '@', rgb(255, 210, 120), 0.45);
      for (let k = 1; k <= 3; k++) {
        const a = t * (0.6 / k) + k;
        plot(grid, col + Math.cos(a) * k * 3.6, row + Math.sin(a) * k * 1.2, 'o', brass, 0.4);
      }
      glowAt(grid, col, row, 24, rgb(255, 210, 120), 0.14);
    },
  };
}
