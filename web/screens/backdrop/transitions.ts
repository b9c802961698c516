// The six scene changes, drawn by their progress p from 0 to 1. Each draws both slots' cells with
// its own per-cell alpha and answers the element's sky for that moment.
import { drawCells, drawGlyph as glyph, drawRowGlyphs, type CellEffect } from './cells';
import { cellX, cellY, type Frame, type SceneSlot } from './frame-context';
import { rgb, type Rgb } from './grid';
import { blue, green, red } from './looks';
import { noise, smoothstep } from './noise';
import { BLACK_SKY, blendSky, drawGlow } from './sky';
import type { ChangeKind } from './change';

export interface Transition {
  elapsed: number;
  length: number;
  kind: ChangeKind;
  progress: number;
}

export const progressOf = (elapsed: number, length: number): number => (length > 0 ? Math.min(1, Math.max(0, elapsed / length)) : 1);

/** Each old character's snapshot at the start of a death. */
export interface Snapshot {
  slot: SceneSlot;
  ch: Uint32Array;
  rgb: Uint32Array;
  a: Float32Array;
}

export function snapshot(slot: SceneSlot): Snapshot {
  const G = slot.G;
  return { slot, ch: G.ch.slice(), rgb: G.rgb.slice(), a: G.a.slice() };
}

type Jolt = { row: number; until: number };
type Skies = { old: readonly Rgb[]; new: readonly Rgb[] };

const RUNES = '*+xo{}<>/\\=^~|-';
export const MAGIC_SPARKS = 46;
export const FALL_STREAKS = 40;

/** The cell dissolve of walks, regions, logins and quits: old out for e in 0..0.5, new in for 0.5..1. */
export function dissolve(p: number, i: number): { old: number; new: number } {
  const e = (1.22 * p - noise(i, 0.5)) / 0.22;
  return { old: 1 - Math.min(1, Math.max(0, e / 0.5)), new: Math.min(1, Math.max(0, (e - 0.5) / 0.5)) };
}

/** Fills the canvas (or a rectangle of it) with a sky gradient. */
function fillSky(f: Frame, colours: readonly Rgb[], x = 0, y = 0, width = f.L.FW, height = f.L.FH): void {
  const gradient = f.ctx.createLinearGradient(0, 0, 0, f.L.FH);
  colours.forEach((c, i) => gradient.addColorStop(i / (colours.length - 1), `rgb(${red(c)},${green(c)},${blue(c)})`));
  f.ctx.globalAlpha = 1;
  f.ctx.fillStyle = gradient;
  f.ctx.fillRect(x, y, width, height);
}

/** Draws the transition; answers the element's sky. */
export function drawTransition(
  f: Frame,
  tr: Transition,
  cur: SceneSlot,
  nxt: SceneSlot,
  skies: Skies,
  snap: Snapshot | null,
  jolt: Jolt,
): readonly Rgb[] {
  const p = tr.progress;
  switch (tr.kind) {
    case 'magic':
      return magic(f, p, cur, nxt, skies, jolt);
    case 'death':
      return death(f, p, snap, nxt, skies, jolt);
    case 'fall':
      return fall(f, p, cur, nxt, skies, jolt);
    case 'window':
      return windowChange(f, p, cur, nxt, skies, jolt);
    case 'frame':
      return frameChange(f, p, cur, nxt, skies, jolt);
    default: {
      drawCells(f, cur, jolt, { alpha: (i) => dissolve(p, i).old });
      drawCells(f, nxt, jolt, { alpha: (i) => dissolve(p, i).new });
      return blendSky(skies.old, skies.new, smoothstep(Math.min(1, 1.15 * p)));
    }
  }
}

/** Cell distance from a centre, rows counted 1.8 times a column as they are on screen. */
const reach = (col: number, row: number, cc: number, cr: number): number => Math.hypot(col - cc, 1.8 * (row - cr));

function magic(f: Frame, p: number, cur: SceneSlot, nxt: SceneSlot, skies: Skies, jolt: Jolt): readonly Rgb[] {
  const { L } = f;
  const cc = L.COLS * 0.5;
  const cr = L.ROWS * 0.42;
  const full = 0.75 * Math.hypot(L.COLS, 1.8 * L.ROWS);
  const radius = p < 0.24 ? 0 : p < 0.36 ? (3 * (p - 0.24)) / 0.12 : 3 + (full - 3) * smoothstep((p - 0.36) / 0.5);
  const dim = 1 - 0.25 * smoothstep(p / 0.3);
  drawGlow(f, cellX(f, cc), cellY(cr), Math.max(60, radius * 7.2 * 1.2), rgb(150, 90, 255), 0.25 * Math.sin(Math.PI * p));
  drawCells(f, cur, jolt, { alpha: (_i, col, row) => (reach(col, row, cc, cr) > radius + 1.3 ? dim : 0) });
  drawCells(f, nxt, jolt, { alpha: (_i, col, row) => (reach(col, row, cc, cr) < radius - 1.3 ? 1 : 0) });
  if (radius > 0) {
    const steps = Math.max(12, Math.round(radius * 4));
    for (let k = 0; k < steps; k += 1) {
      const angle = (k / steps) * Math.PI * 2;
      const char = RUNES[Math.floor(noise(k, Math.floor(f.seconds * 4)) * RUNES.length)];
      glyph(f, char, cc + Math.cos(angle) * radius, cr + (Math.sin(angle) * radius) / 1.8, rgb(190, 150, 255), 0.55);
    }
  }
  for (let k = 0; k < MAGIC_SPARKS; k += 1) {
    const angle = k * 2.39996 + p * 9;
    let distance = -1;
    if (p < 0.3) distance = (1 - p / 0.3) * 30 * (0.4 + noise(k));
    else if (p > 0.55) distance = ((p - 0.55) / 0.45) * 40 * (0.4 + noise(k));
    if (distance >= 0) glyph(f, '*', cc + Math.cos(angle) * distance, cr + (Math.sin(angle) * distance) / 1.8, rgb(210, 180, 255), 0.5);
  }
  return blendSky(skies.old, skies.new, smoothstep((p - 0.22) / 0.6));
}

function death(f: Frame, p: number, snap: Snapshot | null, nxt: SceneSlot, skies: Skies, jolt: Jolt): readonly Rgb[] {
  const { L } = f;
  if (snap && p < 0.6) {
    const slot = snap.slot;
    const G = slot.G;
    G.ch.set(snap.ch);
    G.rgb.set(snap.rgb);
    G.a.set(snap.a);
    const dropAt = (i: number) => 0.14 + noise(i, 3.3) * 0.22 + 0.05 * (Math.floor(i / G.cols) / Math.max(1, G.rows));
    const effect: CellEffect = {
      grey: true,
      alpha: (i) => (p < dropAt(i) ? 1 : Math.max(0, 1 - (p - dropAt(i)) / 0.12)),
      char: (i, _c, _r, char) => (p < dropAt(i) ? char : noise(i) > 0.5 ? '.' : ','),
    };
    drawCells(f, slot, jolt, effect);
  }
  const lx = L.COLS * 0.42;
  const ly = L.ROWS * 0.42;
  if (p > 0.42) {
    const light = smoothstep((p - 0.42) / 0.2) * (1 - smoothstep((p - 0.8) / 0.2));
    drawGlow(f, cellX(f, lx), cellY(ly), 200 * (0.4 + light), rgb(255, 214, 160), 0.45 * light);
  }
  if (p > 0.6) {
    const spread = smoothstep((p - 0.6) / 0.35) * Math.hypot(L.COLS, 1.8 * L.ROWS);
    drawCells(f, nxt, jolt, { alpha: (i, col, row) => (reach(col, row, lx, ly) < spread * (0.75 + 0.5 * noise(i, 7.1)) ? 1 : 0) });
  }
  const grey = skies.old.map((c) => {
    const m = Math.round((red(c) + green(c) + blue(c)) / 3);
    return rgb(m, m, m);
  });
  if (p < 0.15) return blendSky(skies.old, grey, p / 0.15);
  if (p < 0.6) return blendSky(grey, BLACK_SKY, smoothstep((p - 0.15) / 0.45));
  return blendSky(BLACK_SKY, skies.new, smoothstep((p - 0.6) / 0.4));
}

/** Settles with a slight overshoot. */
const overshoot = (q: number): number => {
  const c = 1.4;
  const x = q - 1;
  return 1 + (c + 1) * x * x * x + c * x * x;
};

function fall(f: Frame, p: number, cur: SceneSlot, nxt: SceneSlot, skies: Skies, jolt: Jolt): readonly Rgb[] {
  const { L } = f;
  const oldDy = p < 0.1 ? p / 0.1 : 1 - 1.3 * L.ROWS * smoothstep((p - 0.1) / 0.38);
  if (oldDy > -L.ROWS) {
    drawCells(f, cur, jolt, { alpha: () => 1, dy: oldDy });
    if (p > 0.1) drawCells(f, cur, jolt, { alpha: () => 0.25, dy: oldDy + 1, char: () => "'" });
  }
  if (p > 0.25 && p < 0.75) {
    for (let k = 0; k < FALL_STREAKS; k += 1) {
      const col = noise(k, 1.7) * L.COLS;
      const row = L.ROWS - ((((p - 0.25) / 0.5) * 2 + noise(k, 2.9)) % 1) * L.ROWS * 1.2;
      glyph(f, '|', col, row, rgb(200, 210, 230), 0.3);
    }
  }
  if (p > 0.45) {
    const q = Math.min(1, (p - 0.45) / 0.42);
    drawCells(f, nxt, jolt, { alpha: () => 1, dy: 1.15 * L.ROWS * (1 - overshoot(q)) });
  }
  if (p > 0.82) {
    const dust = 1 - smoothstep((p - 0.82) / 0.18);
    for (let k = 0; k < Math.round(L.COLS / 3); k += 1)
      glyph(f, '.', noise(k, 4.4) * L.COLS, L.ROWS - 1 - noise(k, 5.5) * 2 * (1 - dust), rgb(180, 170, 150), 0.3 * dust);
  }
  return blendSky(skies.old, skies.new, smoothstep((p - 0.3) / 0.5));
}

function windowChange(f: Frame, p: number, cur: SceneSlot, nxt: SceneSlot, skies: Skies, jolt: Jolt): readonly Rgb[] {
  const { L } = f;
  const cc = L.COLS * 0.5;
  const cr = L.ROWS * 0.45;
  const grow = smoothstep((p - 0.42) / 0.46) ** 1.6;
  const hw = 6 + (0.375 * L.COLS - 6) * grow;
  const hh = 3 + (0.375 * L.ROWS - 3) * grow;
  const inside = (col: number, row: number) => Math.abs(col - cc) < hw && Math.abs(row - cr) < hh;
  if (p >= 0.18) fillSky(f, skies.new, cellX(f, cc - hw), cellY(cr - hh), hw * 2 * 7.2, hh * 2 * 13);
  drawCells(f, cur, jolt, { alpha: (_i, col, row) => (p >= 0.18 && inside(col, row) ? 0 : 1) });
  if (p >= 0.18) drawCells(f, nxt, jolt, { alpha: (_i, col, row) => (inside(col, row) || p > 0.75 ? 1 : 0) });
  const frameAlpha = 0.55 * (1 - smoothstep((p - 0.92) / 0.08));
  const traced = Math.min(1, p / 0.18);
  const perimeter = 4 * (Math.round(hw) + Math.round(hh));
  const wood = rgb(200, 180, 140);
  const c0 = Math.round(cc - hw);
  const c1 = Math.round(cc + hw);
  const r0 = Math.round(cr - hh);
  const r1 = Math.round(cr + hh);
  // The frame is traced clockwise from the top left corner: the nth cell of it shows once traced that far.
  const across = c1 - c0 + 1;
  const down = r1 - r0 - 1;
  const reached = (n: number) => n / perimeter <= traced;
  const rail = (n: number, col: number) => (!reached(n) ? '' : col === c0 || col === c1 ? '+' : '=');
  drawRowGlyphs(f, r0, c0, c1, (c) => rail(c - c0, c), wood, frameAlpha);
  for (let r = r0 + 1; r < r1; r += 1) if (reached(across + r - r0 - 1)) glyph(f, '|', c1, r, wood, frameAlpha);
  drawRowGlyphs(f, r1, c0, c1, (c) => rail(across + down + c1 - c, c), wood, frameAlpha);
  for (let r = r1 - 1; r > r0; r -= 1) if (reached(2 * across + down + r1 - 1 - r)) glyph(f, '|', c0, r, wood, frameAlpha);
  const panes = frameAlpha * (1 - smoothstep((p - 0.42) / 0.2)) * (p >= 0.18 ? 1 : 0);
  drawRowGlyphs(f, Math.round(cr), c0 + 1, c1 - 1, () => '-', wood, panes);
  for (let r = r0 + 1; r < r1; r += 1) glyph(f, '|', Math.round(cc), r, wood, panes);
  if (p > 0.86) {
    for (let k = 0; k < 12; k += 1)
      glyph(f, "'", c0 + noise(k, 8.8) * (c1 - c0), r0 + ((p - 0.86) / 0.14) * 6 * (0.5 + noise(k)), rgb(160, 190, 220), 0.35);
  }
  return p < 0.75 ? skies.old : blendSky(skies.old, skies.new, smoothstep((p - 0.75) / 0.25));
}

function frameChange(f: Frame, p: number, cur: SceneSlot, nxt: SceneSlot, skies: Skies, jolt: Jolt): readonly Rgb[] {
  const { L, ctx } = f;
  const shrink = smoothstep((p - 0.18) / 0.6);
  const scale = 1 - 0.7 * shrink;
  const cc = L.COLS * 0.5;
  const cr = L.ROWS * 0.45;
  const hw = (L.COLS / 2) * scale;
  const hh = (L.ROWS / 2) * scale;
  const fade = 1 - smoothstep((p - 0.82) / 0.18);
  const inFrame = (col: number, row: number) => Math.abs(col - cc) < hw && Math.abs(row - cr) < hh;
  drawCells(f, nxt, jolt, { alpha: (_i, col, row) => (inFrame(col, row) ? 1 - fade : 1) * smoothstep(p / 0.3) });
  if (fade > 0) fillSky(f, skies.old, cellX(f, cc - hw), cellY(cr - hh), hw * 2 * 7.2, hh * 2 * 13);
  ctx.save();
  ctx.setTransform(f.L.DP * scale, 0, 0, f.L.DP * scale, f.L.DP * (cellX(f, cc) * (1 - scale)), f.L.DP * (cellY(cr) * (1 - scale)));
  drawCells(f, cur, jolt, { alpha: () => fade });
  ctx.restore();
  const c0 = Math.round(cc - hw) - 1;
  const c1 = Math.round(cc + hw) + 1;
  const r0 = Math.round(cr - hh) - 1;
  const r1 = Math.round(cr + hh) + 1;
  const colour = rgb(210, 170, 90);
  const rail = (c: number) => (c === c0 || c === c1 ? '+' : '-');
  drawRowGlyphs(f, r0, c0, c1, rail, colour, 0.55 * fade);
  drawRowGlyphs(f, r1, c0, c1, rail, colour, 0.55 * fade);
  for (let r = r0 + 1; r < r1; r += 1) {
    glyph(f, '|', c0, r, colour, 0.55 * fade);
    glyph(f, '|', c1, r, colour, 0.55 * fade);
  }
  return blendSky(skies.old, skies.new, smoothstep((p - 0.18) / 0.6));
}
