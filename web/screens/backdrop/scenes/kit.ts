// The scene kit's common parts: a scene is a few parts drawn in order over one clock, most of its
// still picture baked once into a stamp so that a frame only replays it.
import type { Grid, Rgb } from '../grid';
import { CELL_H, CELL_W, type GradientStop, type Scene, type SceneEnv, type TimeOfDay, type Weather } from '../scene';

/** One animated or still piece of a picture; `t` is the scene's own clock in seconds. */
export interface Part {
  draw(grid: Grid, t: number, dt: number): void;
}

/** A cell written only when it lies inside the grid, so no scene ever writes past its edges. */
export function plot(grid: Grid, col: number, row: number, char: string, colour: Rgb, alpha: number): void {
  const c = Math.round(col);
  const r = Math.round(row);
  if (c >= 0 && r >= 0 && c < grid.cols && r < grid.rows && alpha > 0) grid.put(c, r, char, colour, alpha);
}

/** A glow centred on a cell, added only when the cell lies in the grid. */
export function glowAt(grid: Grid, col: number, row: number, radius: number, colour: Rgb, alpha: number): void {
  if (col < 0 || row < 0 || col >= grid.cols || row >= grid.rows || !(radius > 0) || !(alpha > 0)) return;
  grid.glow.push([col * CELL_W, row * CELL_H, radius, colour, alpha]);
}

export function plotText(grid: Grid, col: number, row: number, text: string, colour: Rgb, alpha: number): void {
  let c = Math.round(col);
  for (const char of text) {
    if (char !== ' ') plot(grid, c, row, char, colour, alpha);
    c += 1;
  }
}

/** A still picture kept as flat arrays: built once for the grid size, replayed every frame. */
export class Stamp implements Part {
  private cells: number[] = [];
  private chars: string[] = [];
  private colours: number[] = [];
  private alphas: number[] = [];
  private stars: boolean[] = [];

  constructor(
    readonly cols: number,
    readonly rows: number,
  ) {}

  add(col: number, row: number, char: string, colour: Rgb, alpha: number, star = false): void {
    const c = Math.round(col);
    const r = Math.round(row);
    if (c < 0 || r < 0 || c >= this.cols || r >= this.rows || char === ' ' || !(alpha > 0)) return;
    this.cells.push(r * this.cols + c);
    this.chars.push(char);
    this.colours.push(colour);
    this.alphas.push(alpha);
    this.stars.push(star);
  }

  text(col: number, row: number, text: string, colour: Rgb, alpha: number): void {
    let c = col;
    for (const char of text) {
      this.add(c, row, char, colour, alpha);
      c += 1;
    }
  }

  /** Lines of art, its top left corner at (col, row). */
  art(col: number, row: number, lines: readonly string[], colour: Rgb, alpha: number): void {
    lines.forEach((line, i) => this.text(col, row + i, line, colour, alpha));
  }

  /** Removes every cell in the rectangle c0..c1, r0..r1, so a board or a window shows nothing of the wall behind it. */
  erase(c0: number, r0: number, c1: number, r1: number): void {
    let kept = 0;
    for (let i = 0; i < this.cells.length; i++) {
      const c = this.cells[i] % this.cols;
      const r = (this.cells[i] - c) / this.cols;
      if (c >= c0 && c <= c1 && r >= r0 && r <= r1) continue;
      this.cells[kept] = this.cells[i];
      this.chars[kept] = this.chars[i];
      this.colours[kept] = this.colours[i];
      this.alphas[kept] = this.alphas[i];
      this.stars[kept] = this.stars[i];
      kept += 1;
    }
    this.cells.length = this.chars.length = this.colours.length = this.alphas.length = this.stars.length = kept;
  }

  draw(grid: Grid): void {
    const cols = this.cols;
    for (let i = 0; i < this.cells.length; i++) {
      const cell = this.cells[i];
      const c = cell % cols;
      const r = (cell - c) / cols;
      if (this.stars[i]) grid.star(c, r, this.chars[i], this.colours[i], this.alphas[i]);
      else grid.put(c, r, this.chars[i], this.colours[i], this.alphas[i]);
    }
  }
}

export interface SceneLook {
  sky: readonly GradientStop[];
  out?: readonly GradientStop[];
  hold?: { t?: TimeOfDay | 'late'; x?: Weather };
  gain?: number;
  calm?: boolean;
}

/** A scene of parts over its own clock, which starts when the scene is built and moves by each frame's dt. */
export function composeScene(key: string, look: SceneLook, parts: readonly Part[]): Scene {
  let t = 0;
  return {
    key,
    ...look,
    draw(grid, _seconds, _ms, dt) {
      const step = Number.isFinite(dt) && dt > 0 ? dt : 0;
      t += step;
      grid.clear();
      for (const part of parts) part.draw(grid, t, step);
    },
  };
}

/** A number between low and high from the scene's random source. */
export const between = (random: () => number, low: number, high: number): number => low + (high - low) * random();

/** The size a scene is built for, with a floor so the smallest layers still hold a picture. */
export function sizeOf(env: SceneEnv): { cols: number; rows: number } {
  return { cols: Math.max(1, Math.floor(env.cols)), rows: Math.max(1, Math.floor(env.rows)) };
}
