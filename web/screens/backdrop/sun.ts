// Sun, moon and the sun's light beams, for outdoor scenes, faded by cloud cover.
import { cellX, cellY, type Frame } from './frame-context';
import { rgb } from './grid';
import { drawGlow } from './sky';
import { fillStyle } from './colours';
import { TIME_LOOKS } from './looks';
import type { Weights } from './weights';

/** Beam gradients by quantised sun place and strength. */
export const BEAM_CACHE_LIMIT = 24;
const beams = new Map<string, CanvasGradient>();

export function cloudCover(w: Weights): number {
  return 0.6 * w.X.cloudy + 0.85 * w.X.rain + 0.95 * w.X.storm + 0.8 * w.X.snow;
}

export function drawSunMoon(f: Frame, k = 1): void {
  const { w, L, ctx } = f;
  const T = w.T;
  const cover = cloudCover(w);
  const clear = Math.max(0, 1 - cover);
  const sunWeight = (T.day + 0.6 * (T.dawn + T.dusk)) * clear * k;
  const moonWeight = (T.night + 0.2 * T.dawn + 0.3 * T.dusk) * clear * k;
  if (sunWeight > 0.01) {
    const col = L.COLS * (0.22 + 0.5 * T.day + 0.58 * T.dusk + 0.06 * T.dawn);
    const row = L.ROWS * (0.12 + 0.34 * (T.dawn + T.dusk));
    const warm = T.dawn + T.dusk > 0.4;
    const colour = warm ? rgb(255, 170, 110) : rgb(255, 236, 190);
    const x = cellX(f, col) + 3.6;
    const y = cellY(row) + 6.5;
    drawGlow(f, x, y, 12 * 7.2, colour, 0.22 * sunWeight);
    const strength = (TIME_LOOKS.day.beams * T.day + 0.7 * (T.dawn + T.dusk)) * (1 - 0.9 * cover) * k;
    if (strength > 0.02) drawBeams(f, x, y, strength);
    ctx.globalAlpha = Math.min(0.85, 0.7 * sunWeight);
    ctx.fillStyle = fillStyle(colour);
    ctx.fillText('o', cellX(f, col), cellY(row));
  }
  if (moonWeight > 0.01) {
    const col = L.COLS * 0.8;
    const row = L.ROWS * 0.1;
    const colour = rgb(220, 228, 255);
    drawGlow(f, cellX(f, col) + 3.6, cellY(row) + 6.5, 8 * 7.2, colour, 0.16 * moonWeight);
    ctx.globalAlpha = Math.min(0.85, 0.6 * moonWeight);
    ctx.fillStyle = fillStyle(colour);
    ctx.fillText('(', cellX(f, col), cellY(row));
  }
  ctx.globalAlpha = 1;
}

/** Four soft wedges of light fanning down from the sun. */
function drawBeams(f: Frame, x: number, y: number, strength: number): void {
  const { ctx, L } = f;
  const length = L.FH * 0.9;
  const key = `${Math.round(x / 8)},${Math.round(y / 8)},${Math.round(strength * 20)}`;
  let gradient = beams.get(key);
  if (!gradient) {
    if (beams.size >= BEAM_CACHE_LIMIT) beams.clear();
    gradient = ctx.createLinearGradient(x, y, x, y + length);
    gradient.addColorStop(0, `rgba(255,226,170,${0.07 * strength})`);
    gradient.addColorStop(1, 'rgba(255,226,170,0)');
    beams.set(key, gradient);
  }
  ctx.fillStyle = gradient;
  for (let i = 0; i < 4; i += 1) {
    const angle = Math.PI / 2 + (i - 1.5) * 0.28;
    const spread = 0.06;
    ctx.beginPath();
    ctx.moveTo(x, y);
    ctx.lineTo(x + Math.cos(angle - spread) * length, y + Math.sin(angle - spread) * length);
    ctx.lineTo(x + Math.cos(angle + spread) * length, y + Math.sin(angle + spread) * length);
    ctx.closePath();
    ctx.fill();
  }
}
