// The canvas drawings every screen shares: soft light blobs, twinkling stars and shooting stars.

export type Rgb = readonly [red: number, green: number, blue: number];

export interface Star {
  x: number;
  y: number;
  r: number;
  phase: number;
  speed: number;
  bright: number;
}

export function makeStars(count: number, radius: number, random: () => number = Math.random): Star[] {
  return Array.from({ length: count }, () => ({
    x: random(),
    y: random(),
    r: 0.3 + random() * radius,
    phase: random() * 6.3,
    speed: 0.3 + random() * 1.2,
    bright: 0.1 + random() * 0.35,
  }));
}

/** A soft round light at (x, y) in CSS pixels. */
export function blob(cx: CanvasRenderingContext2D, x: number, y: number, radius: number, [r, g, b]: Rgb, alpha: number): void {
  if (radius <= 0 || alpha <= 0) return;
  const light = cx.createRadialGradient(x, y, 0, x, y, radius);
  light.addColorStop(0, `rgba(${r},${g},${b},${alpha})`);
  light.addColorStop(1, `rgba(${r},${g},${b},0)`);
  cx.fillStyle = light;
  cx.fillRect(x - radius, y - radius, radius * 2, radius * 2);
}

/**
 * Twinkling stars over the top `height` part of a W × H sky; `path`, when given, draws each star
 * instead of a dot.
 */
export function drawStars(
  cx: CanvasRenderingContext2D,
  size: { W: number; H: number },
  stars: readonly Star[],
  seconds: number,
  count: number,
  [r, g, b]: Rgb,
  brightness: number,
  height: number,
  path?: (cx: CanvasRenderingContext2D, x: number, y: number, radius: number) => void,
): void {
  const shown = Math.min(count, stars.length);
  for (let i = 0; i < shown; i++) {
    const star = stars[i];
    const twinkle = 0.55 + 0.45 * Math.sin(seconds * star.speed + star.phase);
    cx.globalAlpha = Math.max(0, Math.min(1, star.bright * twinkle * brightness));
    cx.fillStyle = `rgb(${r},${g},${b})`;
    const x = star.x * size.W;
    const y = star.y * size.H * height;
    if (path) path(cx, x, y, star.r);
    else cx.fillRect(x - star.r, y - star.r, star.r * 2, star.r * 2);
  }
  cx.globalAlpha = 1;
}

/** A shooting star: when it starts, where from and how far it runs (fractions of the sky). */
export interface Comet {
  at: number;
  x: number;
  y: number;
  run: number;
}

export const COMET_MS = 900;

/** The next shooting star `gap` ms after `from`, starting in the upper left part of the sky. */
export function nextComet(from: number, gap: number, random: () => number = Math.random): Comet {
  return { at: from + gap, x: 0.05 + random() * 0.45, y: 0.04 + random() * 0.25, run: 0.22 + random() * 0.1 };
}

/** Draws a shooting star at `ms`; false once it has passed. */
export function drawComet(cx: CanvasRenderingContext2D, size: { W: number; H: number }, comet: Comet, ms: number, head = 1.4): boolean {
  const k = (ms - comet.at) / COMET_MS;
  if (k < 0) return true;
  if (k > 1) return false;
  const x0 = comet.x * size.W;
  const y0 = comet.y * size.H;
  const dx = comet.run * size.W;
  const x = x0 + dx * k;
  const y = y0 + dx * 0.35 * k;
  const fade = Math.sin(Math.PI * k);
  const tail = cx.createLinearGradient(x, y, x - dx * 0.3, y - dx * 0.105);
  tail.addColorStop(0, `rgba(255,250,235,${0.8 * fade})`);
  tail.addColorStop(1, 'rgba(255,250,235,0)');
  cx.strokeStyle = tail;
  cx.lineWidth = 1;
  cx.beginPath();
  cx.moveTo(x, y);
  cx.lineTo(x - dx * 0.3, y - dx * 0.105);
  cx.stroke();
  cx.fillStyle = `rgba(255,255,245,${fade})`;
  cx.beginPath();
  cx.arc(x, y, head / 2, 0, Math.PI * 2);
  cx.fill();
  return true;
}

/** "rgba(r,g,b,a)" as a triple. */
export function rgbOf(colour: string): Rgb {
  const [r, g, b] = (colour.match(/\d+(\.\d+)?/g) ?? ['255', '255', '255']).map(Number);
  return [r, g, b];
}

/**
 * Turns the canvas's picture into its own background image and empties it, so a stopped screen
 * keeps its last frame without a live canvas; `then` runs once it is done. Failures are ignored.
 */
export function freezeCanvas(canvas: HTMLCanvasElement, then: () => void): void {
  try {
    if (canvas.width === 0 || canvas.height === 0) return;
    canvas.style.backgroundImage = `url(${canvas.toDataURL()})`;
    canvas.style.backgroundSize = '100% 100%';
    canvas.getContext('2d')?.clearRect(0, 0, canvas.width, canvas.height);
    then();
  } catch {
    // A picture that cannot be copied stays as it is.
  }
}
