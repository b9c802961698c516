// A canvas context and glyph sink that record the characters drawn, animation frames a test runs by
// hand, and a painter over them with fixed seeds.
import { fillStyle } from './colours';
import type { GlyphSink } from './glyph-layer';
import { seededRandom } from './noise';
import { BackdropPainter } from './painter';
import type { Ctx2D } from './frame-context';
import type { PainterReport } from './protocol';
import type { SceneCtor } from './scene';

export interface Drawn {
  char: string;
  x: number;
  y: number;
  alpha: number;
  fill: string;
}

/** Records each text call: the backdrop's are single glyphs. */
export function recordingCtx(): Ctx2D & { drawn: Drawn[] } {
  const gradient = { addColorStop() {} } as unknown as CanvasGradient;
  const ctx = {
    drawn: [] as Drawn[],
    font: '',
    fillStyle: '' as string | CanvasGradient | CanvasPattern,
    globalAlpha: 1,
    textBaseline: 'top' as CanvasTextBaseline,
    globalCompositeOperation: 'source-over' as GlobalCompositeOperation,
    fillText(char: string, x: number, y: number) {
      ctx.drawn.push({ char, x, y, alpha: ctx.globalAlpha, fill: String(ctx.fillStyle) });
    },
    measureText: (text: string) => ({ width: [...text].length * 7.2 }) as TextMetrics,
    fillRect() {},
    drawImage() {},
    clearRect() {
      ctx.drawn.length = 0;
    },
    beginPath() {},
    moveTo() {},
    lineTo() {},
    closePath() {},
    fill() {},
    arc() {},
    createRadialGradient: () => gradient,
    createLinearGradient: () => gradient,
    setTransform() {},
    save() {},
    restore() {},
  };
  return ctx as unknown as Ctx2D & { drawn: Drawn[] };
}

/** A glyph sink that records each glyph on the context's list, as its text call would. */
export function recordingGlyphs(ctx: { drawn: Drawn[] }): GlyphSink {
  return {
    frame() {},
    glyph(char, x, y, colour, alpha) {
      ctx.drawn.push({ char, x, y, alpha, fill: fillStyle(colour) });
    },
    flush() {},
  };
}

/** Animation frames that run only when the test says, each `ms` later. */
export class ManualFrames {
  now = 1000;
  private queue: ((now: number) => void)[] = [];
  request(callback: (now: number) => void): number {
    this.queue.push(callback);
    return this.queue.length;
  }
  cancel(): void {
    this.queue = [];
  }
  get pending(): boolean {
    return this.queue.length > 0;
  }
  /** Runs `count` frames `ms` apart. */
  run(count: number, ms = 1000 / 30): void {
    for (let i = 0; i < count; i += 1) {
      this.now += ms;
      const due = this.queue;
      this.queue = [];
      for (const callback of due) callback(this.now);
    }
  }
}

export function testPainter(
  options: {
    still?: boolean;
    ctors?: Readonly<Record<string, SceneCtor>>;
    width?: number;
    height?: number;
  } = {},
) {
  const ctx = recordingCtx();
  const frames = new ManualFrames();
  const reports: PainterReport[] = [];
  const painter = new BackdropPainter({
    canvas: { width: 0, height: 0 },
    ctx,
    glyphs: recordingGlyphs(ctx),
    frames,
    post: (report) => void reports.push(report),
    random: seededRandom(7),
    ctors: options.ctors,
    still: options.still,
  });
  painter.take({ type: 'size', width: options.width ?? 400, height: options.height ?? 104, ratio: 1 });
  return { painter, ctx, frames, reports };
}

/** The drawn characters as rows of text over the art area (columns of 7.2 px, rows of 13). */
export function drawnText(drawn: readonly Drawn[], left: number, cols: number, rows: number, minAlpha = 0.004): string {
  const grid = Array.from({ length: rows }, () => Array.from({ length: cols }, () => ' '));
  for (const d of drawn) {
    const col = Math.round((d.x - left) / 7.2);
    const row = Math.round(d.y / 13);
    if (d.alpha >= minAlpha && row >= 0 && row < rows && col >= 0 && col < cols) grid[row][col] = d.char;
  }
  return grid.map((row) => row.join('').trimEnd()).join('\n');
}
