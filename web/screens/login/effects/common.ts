// Small pieces several themes use: a band of light sweeping over rows, colours cycling through
// letters, and a random pick.
import type { ColourLetter } from '../../../core/screens/login-screen-types';
import type { BannerScreen } from '../banner-screen';
import type { Cell } from '../cells';
import { colourOf } from '../colours';

export const between = (low: number, high: number, random: () => number = Math.random) => low + random() * (high - low);

export function pick<T>(list: readonly T[], random: () => number = Math.random): T | undefined {
  return list.length ? list[Math.floor(random() * list.length)] : undefined;
}

const isInk = (cell: Cell) => cell.textContent !== ' ' && cell.textContent !== '';

/** The non-blank cells of the rows. */
export function inkOf(screen: BannerScreen, rows: readonly number[]): Cell[] {
  return rows.flatMap((row) => (screen.cells[row] ?? []).filter(isInk));
}

/**
 * A step that moves a band `width` columns wide over the rows' cells, brightening them; a
 * diagonal band leans one column per row.
 */
export function sweepBand(screen: BannerScreen, rows: readonly number[], width: number, brightness: number, diagonal: boolean): () => void {
  const order = new Map(rows.map((row, i) => [row, i]));
  return sweepCells(inkOf(screen, rows), screen.cols + (diagonal ? rows.length : 0), width, brightness, (cell) =>
    diagonal ? cell.qmCol + (order.get(cell.qmRow) ?? 0) : cell.qmCol,
  );
}

/** A step that moves a band over the cells, by their place `along` a run of `span` columns. */
export function sweepCells(
  cells: readonly Cell[],
  span: number,
  width: number,
  brightness: number,
  along: (cell: Cell) => number,
): () => void {
  let at = -width;
  let lit: Cell[] = [];
  return () => {
    for (const cell of lit) cell.style.filter = '';
    at = at >= span + width ? -width : at + 1;
    lit = cells.filter((cell) => along(cell) >= at && along(cell) < at + width);
    for (const cell of lit) cell.style.filter = `brightness(${brightness})`;
  };
}

/** A step that gives each row the next of the letters' colours, row after row. */
export function cycleColours(screen: BannerScreen, rows: readonly number[], letters: readonly ColourLetter[]): () => void {
  const byRow = rows.map((row) => inkOf(screen, [row]));
  let turn = 0;
  return () => {
    turn++;
    byRow.forEach((cells, i) => {
      const colour = colourOf(letters[(turn + i) % letters.length]);
      for (const cell of cells) cell.style.color = colour;
    });
  };
}

/** A moving particle on the canvas. */
export interface Particle {
  x: number;
  y: number;
  vx: number;
  vy: number;
  life: number;
  age: number;
  size: number;
}

/** Moves the particles by `dt` and keeps those still alive. */
export function age<P extends Particle>(particles: P[], dt: number, gravity = 0): P[] {
  for (const p of particles) {
    p.vy += gravity * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.age += dt;
  }
  return particles.filter((p) => p.age < p.life);
}
