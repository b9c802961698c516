// Drawing a grid's characters: masked colours, the room's dimming, deep rooms' lit cells, the
// fade toward the text, and the rows' sideways shifts.
import { fillStyle } from './colours';
import { cellX, cellY, outdoors, type Frame, type SceneSlot } from './frame-context';
import { dreamEffect } from './weights';
import { CELL_W } from './scene';
import { smoothstep } from './noise';
import type { Rgb } from './grid';

export const MAX_GLYPH_ALPHA = 0.85;
export const MIN_GLYPH_ALPHA = 0.004;
/** The brightest cells a deep room keeps besides those its lights reach. */
export const DEEP_BRIGHTEST = 10;

/** Per cell of a transition: an alpha factor, and optionally a moved place and another character. */
export interface CellEffect {
  alpha(i: number, col: number, row: number): number;
  dx?: number;
  dy?: number;
  char?(i: number, col: number, row: number, char: string): string;
  grey?: boolean;
}

/** Which cells a deep room shows: within a glow's reach, and the brightest ten. */
export function litCells(slot: SceneSlot): Uint8Array {
  const G = slot.G;
  const lit = new Uint8Array(G.cols * G.rows);
  const order: number[] = [];
  for (let i = 0; i < lit.length; i += 1) {
    if (!G.ch[i]) continue;
    const x = (i % G.cols) * 7.2;
    const y = Math.floor(i / G.cols) * 13;
    if (G.glow.some(([gx, gy, r]) => Math.hypot(x - gx, y - gy) <= r)) lit[i] = 1;
    order.push(i);
  }
  order.sort((a, b) => G.a[b] - G.a[a]);
  for (const i of order.slice(0, DEEP_BRIGHTEST)) lit[i] = 1;
  return lit;
}

/** Sideways shift of a row in columns: fever's wave, wild's jolt, water's sway. */
export function rowShift(f: Frame, slot: SceneSlot, row: number, jolt: { row: number; until: number }): number {
  let shift = 0;
  const fever = dreamEffect(f.w, 'fever');
  if (fever > 0) shift += fever * 0.6 * Math.sin(1.3 * f.seconds + 0.45 * row);
  if (jolt.row === row && f.seconds * 1000 < jolt.until) shift += 1;
  if (slot.water && !slot.bg.calm) shift += Math.sin((2 * Math.PI * f.seconds) / 6);
  return shift;
}

export function inPanel(slot: SceneSlot, col: number, row: number): boolean {
  return slot.G.panel.some(([c0, r0, c1, r1]) => col >= c0 && col <= c1 && row >= r0 && row <= r1);
}

export function drawCells(f: Frame, slot: SceneSlot, jolt: { row: number; until: number }, effect?: CellEffect): void {
  const { L } = f;
  const G = slot.G;
  const sceneOut = outdoors(slot);
  const halve = slot.mask === 'out' && !slot.out && !slot.water ? 0.5 : 1;
  const deep = slot.deep ? 0.4 : 1;
  if (slot.deep && !slot.lit) slot.lit = litCells(slot);
  const fadeSpan = Math.min(170, 0.38 * L.RW);
  const panels = G.panel.length > 0;
  for (let row = 0; row < G.rows; row += 1) {
    const shift = rowShift(f, slot, row, jolt) + (effect?.dx ?? 0);
    const y = cellY(row + (effect?.dy ?? 0));
    if (y < -13 || y > L.FH + 13) continue;
    const x = cellX(f, shift);
    for (let col = 0; col < G.cols; col += 1) {
      const i = row * G.cols + col;
      const code = G.ch[i];
      if (!code || (slot.deep && !slot.lit![i])) continue;
      // A transition hides most of one side's cells: skip them before any colour work.
      const shown = effect ? effect.alpha(i, col, row) : 1;
      if (shown <= 0) continue;
      const out = sceneOut || (panels && inPanel(slot, col, row));
      const colour = effect?.grey ? greyOf(G.rgb[i]) : G.rgb[i];
      const look = f.masks.maskChar(colour, G.isStar[i] === 1, col, out);
      let alpha = Math.min(MAX_GLYPH_ALPHA, G.a[i] * look.alpha * halve * deep) * shown;
      alpha *= smoothstep(Math.min(1, (col * 7.2) / fadeSpan));
      if (alpha < MIN_GLYPH_ALPHA) continue;
      let char = String.fromCodePoint(code);
      if (effect?.char) char = effect.char(i, col, row, char);
      f.glyphs.glyph(char, x + col * CELL_W, y, look.colour, alpha);
    }
  }
  f.glyphs.flush();
  f.ctx.globalAlpha = 1;
}

/** One character at a cell place (fractions allowed), outside any grid: sparks, drops, frames. */
export function drawGlyph(f: Frame, char: string, col: number, row: number, colour: Rgb, alpha: number): void {
  if (alpha < MIN_GLYPH_ALPHA) return;
  f.ctx.globalAlpha = Math.min(MAX_GLYPH_ALPHA, alpha);
  f.ctx.fillStyle = fillStyle(colour);
  f.ctx.fillText(char, cellX(f, col), cellY(row));
}

/** Glyphs along one row of whole cells, `c0` to `c1`; `charAt` answers '' to skip a cell. */
export function drawRowGlyphs(
  f: Frame,
  row: number,
  c0: number,
  c1: number,
  charAt: (col: number) => string,
  colour: Rgb,
  alpha: number,
): void {
  if (alpha < MIN_GLYPH_ALPHA) return;
  for (let col = c0; col <= c1; col += 1) {
    const char = charAt(col);
    if (char) f.glyphs.glyph(char, cellX(f, col), cellY(row), colour, Math.min(MAX_GLYPH_ALPHA, alpha));
  }
  f.glyphs.flush();
}

function greyOf(colour: number): number {
  const mean = Math.round((((colour >> 16) & 255) + ((colour >> 8) & 255) + (colour & 255)) / 3);
  return (mean << 16) | (mean << 8) | mean;
}
