// What each dream adds over the picture (not in still mode), and the water rooms' bubbles.
import { drawGlyph as glyph, drawRowGlyphs } from './cells';
import { cellX, cellY, type Frame, type SceneSlot } from './frame-context';
import { rgb } from './grid';
import { drawGlow } from './sky';
import { dreamEffect } from './weights';

export const MAX_SPARKS = 20;
export const MAX_BLOTS = 8;
export const LUCENT_STARS = 40;
export const MAX_EYES = 4;
export const MAX_CRUMBS = 70;
export const BUBBLES = 4;

interface Speck {
  col: number;
  row: number;
  life: number;
  speed: number;
}

export interface DreamState {
  sparks: Speck[];
  coins: Speck[];
  coinNext: number;
  blots: Speck[];
  stars: Speck[];
  comet: { t: number; next: number };
  eyes: Speck[];
  fog: number;
  crumbs: Speck[];
  /** The wild row jolt: row and until when (ms of the animation clock). */
  gl: { row: number; until: number; next: number };
  bubbles: Speck[];
}

export const newDreams = (): DreamState => ({
  sparks: [],
  coins: [],
  coinNext: 6,
  blots: [],
  stars: [],
  comet: { t: -1, next: 12 },
  eyes: [],
  fog: 0,
  crumbs: [],
  gl: { row: -1, until: 0, next: 700 },
  bubbles: [],
});

/** Keeps a list topped up to `count`, ageing and dropping specks whose life ran out. */
function keep(list: Speck[], count: number, f: Frame, make: () => Speck): void {
  for (let i = list.length - 1; i >= 0; i -= 1) {
    list[i].life -= f.dt;
    if (list[i].life <= 0) list.splice(i, 1);
  }
  while (list.length < count) list.push(make());
}

export function drawDreams(f: Frame, state: DreamState, slot: SceneSlot): void {
  const { L, w } = f;
  const at = (rows = 1) => ({
    col: f.random() * L.COLS,
    row: f.random() * L.ROWS * rows,
    life: 1 + f.random() * 3,
    speed: 0.5 + f.random(),
  });
  const blood = dreamEffect(w, 'blood');
  if (blood > 0.01) {
    for (let i = 0; i < 6; i += 1) {
      const col = ((f.seconds * (0.6 + i * 0.13) + i * 17) % (L.COLS + 10)) - 5;
      glyph(f, '~', col, L.ROWS * (0.3 + 0.1 * i), rgb(160, 30, 40), 0.12 * blood);
    }
    glyph(f, '(', L.COLS * 0.8, L.ROWS * 0.1, rgb(220, 50, 50), 0.6 * blood);
  }
  const golden = dreamEffect(w, 'golden');
  if (golden > 0.01) {
    keep(state.sparks, Math.round(MAX_SPARKS * golden), f, () => at());
    for (const s of state.sparks)
      glyph(f, '*', s.col, s.row - s.speed * (4 - s.life), rgb(255, 215, 120), 0.3 * golden * Math.min(1, s.life));
    state.coinNext -= f.dt;
    if (state.coinNext <= 0) {
      state.coins.push({ col: f.random() * L.COLS, row: 0, life: 4, speed: 6 });
      state.coinNext = (6 + f.random() * 3) / Math.max(0.3, golden);
    }
    keep(state.coins, 0, f, () => at());
    for (const c of state.coins) glyph(f, 'o', c.col, (4 - c.life) * c.speed, rgb(255, 200, 80), 0.5 * golden);
  }
  const fever = dreamEffect(w, 'fever');
  if (fever > 0.01) {
    keep(state.blots, MAX_BLOTS, f, () => at());
    state.blots.forEach((b, i) => {
      const colour = [rgb(175, 255, 0), rgb(255, 135, 175), rgb(0, 215, 175)][i % 3];
      drawGlow(f, cellX(f, b.col), cellY(b.row), 40 + 20 * b.speed, colour, 0.08 * fever * Math.min(1, b.life));
    });
  }
  const lucent = dreamEffect(w, 'lucent');
  if (lucent > 0.01) {
    if (state.stars.length === 0) state.stars = Array.from({ length: LUCENT_STARS }, () => ({ ...at(0.6), life: Infinity }));
    for (const s of state.stars)
      glyph(f, '+', s.col, s.row, rgb(230, 236, 250), lucent * (0.2 + 0.3 * Math.sin(f.seconds * s.speed * 2 + s.col)));
    const comet = state.comet;
    comet.next -= f.dt;
    if (comet.next <= 0) {
      comet.t = 0;
      comet.next = 12 + f.random() * 6;
    }
    if (comet.t >= 0) {
      comet.t += f.dt;
      const col = L.COLS * (1 - comet.t / 1.6);
      for (let k = 0; k < 6; k += 1)
        glyph(f, k === 0 ? '*' : '-', col + k, L.ROWS * 0.15 + (comet.t * 3 - k * 0.3), rgb(230, 236, 250), lucent * (0.6 - k * 0.09));
      if (comet.t > 1.6) comet.t = -1;
    }
  }
  const wild = dreamEffect(w, 'wild');
  if (wild > 0.01) {
    for (let i = 0; i < 10; i += 1)
      glyph(
        f,
        '.',
        f.random() * L.COLS,
        f.random() * L.ROWS,
        [rgb(255, 79, 208), rgb(200, 110, 255), rgb(147, 219, 224)][i % 3],
        0.3 * wild,
      );
    keep(state.eyes, MAX_EYES, f, () => ({ ...at(0.5), life: 2 + f.random() * 4 }));
    for (const e of state.eyes) {
      const cell = Math.round(e.row) * slot.G.cols + Math.round(e.col);
      const blink = Math.sin(e.life * 5) > -0.8;
      if (blink && !slot.G.ch[cell] && !slot.G.ch[cell + 2]) {
        glyph(f, 'o', e.col, e.row, rgb(255, 230, 120), 0.4 * wild);
        glyph(f, 'o', e.col + 2, e.row, rgb(255, 230, 120), 0.4 * wild);
      }
    }
  }
  const blackout = dreamEffect(w, 'blackout');
  if (blackout > 0.01) {
    state.fog = (state.fog + f.dt) % 18;
    if (state.fog < 9) {
      const x = (state.fog / 9) * (L.FW + 400) - 200 - f.left;
      drawGlow(f, x, L.FH / 2, L.FH * 0.6, rgb(2, 2, 4), 0.7 * blackout);
    }
  }
  const hunger = dreamEffect(w, 'hunger');
  if (hunger > 0.01) {
    keep(state.crumbs, Math.round(MAX_CRUMBS * hunger), f, () => ({ ...at(), row: -f.random() * L.ROWS, life: 8 }));
    for (const c of state.crumbs) {
      c.row += c.speed * 2 * f.dt;
      glyph(f, c.speed > 1 ? ',' : '.', c.col, c.row, rgb(150, 110, 60), 0.35 * hunger);
    }
    const edge = (col: number) => (col % 3 === 0 ? '#' : '');
    drawRowGlyphs(f, 0, 0, L.COLS - 1, edge, rgb(110, 75, 40), 0.25 * hunger);
    drawRowGlyphs(f, L.ROWS - 1, 0, L.COLS - 1, edge, rgb(110, 75, 40), 0.25 * hunger);
    for (let row = 0; row < L.ROWS; row += 2) glyph(f, '#', L.COLS - 1, row, rgb(110, 75, 40), 0.25 * hunger);
  }
  stepJolt(f, state, wild);
}

/** Wild shakes one random row by a column for 110 ms, more often the stronger it is. */
function stepJolt(f: Frame, state: DreamState, wild: number): void {
  const ms = f.seconds * 1000;
  if (wild <= 0.05 || ms < state.gl.next) return;
  state.gl.row = Math.floor(f.random() * f.L.ROWS);
  state.gl.until = ms + 110;
  state.gl.next = ms + (700 + f.random() * 900) / Math.max(0.3, wild);
}

export function drawBubbles(f: Frame, state: DreamState, slot: SceneSlot): void {
  if (!slot.water || slot.bg.calm) return;
  const { L } = f;
  keep(state.bubbles, BUBBLES, f, () => ({ col: f.random() * L.COLS, row: L.ROWS, life: 60, speed: 1 + f.random() * 1.5 }));
  for (const b of state.bubbles) {
    b.row -= b.speed * f.dt;
    if (b.row < 0) {
      b.row = L.ROWS;
      b.col = f.random() * L.COLS;
    }
    glyph(f, b.row < L.ROWS / 2 ? 'o' : '.', b.col + Math.sin(f.seconds + b.speed) * 0.5, b.row, rgb(170, 210, 230), 0.3);
  }
}
