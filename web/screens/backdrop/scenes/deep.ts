// Under water and beyond the sky: kelp and fish, coral and sand, light falling through water; crystals
// glowing in turn, the aurora's bands, islands floating among clouds.
import { rgb, type Rgb } from '../grid';
import { noise } from '../noise';
import { between, glowAt, plot, type Part, type Stamp } from './kit';

/** Kelp strands rising from `floor` at the given columns, swaying more toward their tips. */
export function kelp(cols: readonly number[], floor: number, height: number, colour: Rgb = rgb(90, 160, 110)): Part {
  return {
    draw(grid, t) {
      cols.forEach((c, i) => {
        const h = Math.round(height * (0.6 + 0.4 * noise(c, 9)));
        for (let k = 0; k < h; k++) {
          const s = Math.sin(t * 0.8 + i + k * 0.35) * (k / h) * 2;
          plot(grid, c + s, floor - k, k % 3 === 0 ? ')' : k % 3 === 1 ? '(' : '|', colour, 0.26 + 0.1 * (k / h));
        }
      });
    },
  };
}

/** Fish swimming across and round again, each on its own row and speed; `left` swim the other way. */
export function fish(
  random: () => number,
  cols: number,
  top: number,
  bottom: number,
  count: number,
  colour: Rgb = rgb(240, 180, 90),
): Part {
  const rows = Array.from({ length: count }, () => Math.round(between(random, top, bottom)));
  const speed = Array.from({ length: count }, () => between(random, 1.5, 4) * (random() < 0.5 ? -1 : 1));
  const start = Array.from({ length: count }, () => random() * cols);
  const span = cols + 8;
  return {
    draw(grid, t) {
      for (let i = 0; i < count; i++) {
        const x = ((((start[i] + t * speed[i]) % span) + span) % span) - 4;
        const body = speed[i] > 0 ? '><>' : '<><';
        const wiggle = Math.sin(t * 3 + i) > 0.6 ? -1 : 0;
        for (let k = 0; k < 3; k++) plot(grid, x + k, rows[i] + wiggle, body[k], colour, 0.4);
      }
    },
  };
}

/** Coral and rocks along the sea floor. */
export function seabed(
  stamp: Stamp,
  floor: number,
  coral: number,
  colours: readonly Rgb[] = [rgb(230, 110, 120), rgb(240, 170, 90), rgb(180, 120, 220)],
): void {
  const sand = rgb(190, 170, 120);
  for (let c = 0; c < stamp.cols; c++) {
    for (let r = floor; r < stamp.rows; r++) if (noise(c, r) < 0.4) stamp.add(c, r, noise(r, c) < 0.5 ? '.' : ',', sand, 0.24);
    if (noise(c, 77) < coral) {
      const h = 1 + Math.floor(noise(c, 78) * 4);
      const colour = colours[Math.floor(noise(c, 79) * colours.length) % colours.length];
      for (let k = 1; k <= h; k++) stamp.add(c, floor - k, k === h ? '*' : 'Y', colour, 0.32);
    }
  }
}

/** Slanting shafts of light from the surface, slowly moving. */
export function lightShafts(cols: number, bottom: number, count: number, colour: Rgb = rgb(170, 210, 230)): Part {
  return {
    draw(grid, t) {
      for (let i = 0; i < count; i++) {
        const c0 = ((i + 0.5) / count) * cols + Math.sin(t * 0.2 + i) * 3;
        for (let r = 0; r < bottom; r += 1) {
          if (noise(i, r) > 0.5) continue;
          plot(grid, c0 + r * 0.35, r, '/', colour, 0.12 * (1 - r / bottom));
        }
      }
    },
  };
}

/** Crystals standing at the given cells, each glowing in its colour in turn. */
export function crystals(cells: readonly [number, number, number][], colours: readonly Rgb[], glow = 30): Part {
  return {
    draw(grid, t) {
      cells.forEach(([c, r, h], i) => {
        const colour = colours[i % colours.length];
        const pulse = 0.5 + 0.5 * Math.sin(t * 0.9 + i * 1.3);
        plot(grid, c, r - h, '^', colour, 0.35 + 0.2 * pulse);
        for (let k = 0; k < h; k++) {
          plot(grid, c - 1, r - k, '/', colour, 0.3 + 0.15 * pulse);
          plot(grid, c + 1, r - k, '\\', colour, 0.3 + 0.15 * pulse);
          plot(grid, c, r - k, '|', colour, 0.2 + 0.15 * pulse);
        }
        glowAt(grid, c, r - h / 2, glow * (0.7 + 0.3 * pulse), colour, 0.12 + 0.1 * pulse);
      });
    },
  };
}

/** Bands of the aurora over the top rows, their colours rolling along. */
export function aurora(cols: number, top: number, bands: number, colours: readonly Rgb[]): Part {
  return {
    draw(grid, t) {
      for (let b = 0; b < bands; b++)
        for (let c = 0; c < cols; c++) {
          const r = top + b * 2 + Math.sin(c * 0.09 + t * 0.4 + b) * 2;
          const a = 0.12 + 0.12 * Math.sin(c * 0.05 - t * 0.6 + b * 2);
          plot(grid, c, r, b % 2 ? '~' : '-', colours[(b + Math.floor(c / 12 + t * 0.3)) % colours.length], a);
        }
    },
  };
}

/** An island floating at (col, row), its rock hanging below it; it rises and sinks slowly. */
export function floatingIsle(col: number, row: number, width: number, phase: number, colour: Rgb = rgb(150, 130, 110)): Part {
  const green = rgb(110, 160, 100);
  return {
    draw(grid, t) {
      const bob = Math.round(Math.sin(t * 0.4 + phase));
      for (let k = 0; k < width; k++) plot(grid, col + k, row + bob, '~', green, 0.34);
      for (let d = 1; d < width / 2; d++)
        for (let k = d; k < width - d; k++)
          if ((k + d) % 2 === 0 || d === 1)
            plot(grid, col + k, row + bob + d, d === Math.floor(width / 2) - 1 ? 'V' : '#', colour, 0.3 - d * 0.03);
      plot(grid, col + Math.floor(width / 3), row + bob - 1, '^', green, 0.36);
    },
  };
}

/** A light bobbing in the dark on its own curved stalk, as deep fish carry. */
export function lure(col: number, row: number, colour: Rgb = rgb(160, 240, 220)): Part {
  return {
    draw(grid, t) {
      const x = col + Math.sin(t * 0.3) * 6;
      const y = row + Math.sin(t * 0.7) * 2;
      plot(grid, x, y, 'o', colour, 0.5);
      plot(grid, x + 1, y + 1, ')', rgb(90, 110, 120), 0.3);
      plot(grid, x + 3, y + 2, '<', rgb(90, 110, 120), 0.3);
      glowAt(grid, Math.round(x), Math.round(y), 30, colour, 0.24);
    },
  };
}
