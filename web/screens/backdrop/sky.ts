// The sky behind the art: the element's 11-stop gradient, the window panels' outdoor sky, the glows.
import { fillStyle, maskSky } from './colours';
import { cellX, cellY, outdoors, type Frame, type SceneSlot } from './frame-context';
import type { Rgb } from './grid';
import { blue, clampRgb, green, mix, red } from './looks';
import type { Weights } from './weights';

export const SKY_STOPS = 11;

/** The sky's colours at the 11 heights for a slot. */
export function skyColours(w: Weights, slot: SceneSlot): Rgb[] {
  return Array.from({ length: SKY_STOPS }, (_, i) => maskSky(w, slot.bg.sky, i / (SKY_STOPS - 1), outdoors(slot)));
}

/** Blends two skies by k (0: a). */
export function blendSky(a: readonly Rgb[], b: readonly Rgb[], k: number): Rgb[] {
  return a.map((colour, i) => {
    const [r, g, bl] = mix(colour, b[i], k);
    return clampRgb(r, g, bl);
  });
}

export const BLACK_SKY: readonly Rgb[] = Array.from({ length: SKY_STOPS }, () => 0);

export function skyCss(colours: readonly Rgb[]): string {
  const stops = colours.map((c, i) => `rgb(${red(c)},${green(c)},${blue(c)}) ${Math.round((i * 100) / (colours.length - 1))}%`);
  return `linear-gradient(to bottom, ${stops.join(', ')})`;
}

/** The outdoor sky seen through the scene's window panels. */
export function drawPanels(f: Frame, slot: SceneSlot): void {
  const stops = slot.bg.out ?? slot.bg.sky;
  for (const [c0, r0, c1, r1] of slot.G.panel) {
    for (let row = r0; row <= r1; row += 1) {
      f.ctx.fillStyle = fillStyle(maskSky(f.w, stops, row / Math.max(1, f.L.ROWS - 1), true));
      f.ctx.fillRect(cellX(f, c0), cellY(row), (c1 - c0 + 1) * 7.2, 13);
    }
  }
}

/** A soft round light. */
export function drawGlow(f: Frame, x: number, y: number, radius: number, colour: Rgb, alpha: number): void {
  if (radius <= 0 || alpha <= 0) return;
  const { ctx } = f;
  const gradient = ctx.createRadialGradient(x, y, 0, x, y, radius);
  gradient.addColorStop(0, `rgba(${red(colour)},${green(colour)},${blue(colour)},${Math.min(1, alpha)})`);
  gradient.addColorStop(1, `rgba(${red(colour)},${green(colour)},${blue(colour)},0)`);
  ctx.fillStyle = gradient;
  ctx.fillRect(x - radius, y - radius, radius * 2, radius * 2);
}

export function drawGlows(f: Frame, slot: SceneSlot, k = 1): void {
  const x0 = f.L.RX - f.left;
  for (const [x, y, radius, colour, alpha] of slot.G.glow) drawGlow(f, x0 + x, y, radius, colour, alpha * k);
}
