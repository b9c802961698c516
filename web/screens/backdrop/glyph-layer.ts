// The backdrop's glyphs, set in script into one picture and drawn onto the canvas at once. A text
// call costs a canvas far more than the few glyphs in it (in a worker, about 8 µs each), and a dense
// scene has thousands of cells in hundreds of colours and alphas; each glyph's ink is rendered by
// the canvas once per font, then laid down here pixel by pixel.
import type { Ctx2D } from './frame-context';
import type { Rgb } from './grid';
import { CELL_H, CELL_W } from './scene';

/** Where glyphs go: the pixel layer on a real canvas, or a recording in tests. */
export interface GlyphSink {
  /** A new frame on a canvas of `width` × `height` px, at `ratio` px per unit, its font set on the context. */
  frame(width: number, height: number, ratio: number): void;
  /** One glyph whose cell's top left is at (x, y) in the context's units. */
  glyph(char: string, x: number, y: number, colour: Rgb, alpha: number): void;
  /** Draws the glyphs given since the last flush onto the context, under its current transform. */
  flush(): void;
}

/** The 2D context the layer asks of its own canvases. */
type LayerCtx = Pick<CanvasRenderingContext2D, 'fillText' | 'clearRect' | 'setTransform' | 'getImageData' | 'putImageData'> & {
  font: string;
  fillStyle: string | CanvasGradient | CanvasPattern;
  textBaseline: CanvasTextBaseline;
};

export interface LayerCanvas {
  width: number;
  height: number;
  getContext(kind: '2d', options?: { willReadFrequently?: boolean }): unknown;
}

export type CanvasMaker = (width: number, height: number) => LayerCanvas;

/** Sub-pixel places a glyph's ink is rendered at, across one device pixel. */
export const PHASES = 4;
/** Room around a cell for ink that overhangs it, in units. */
const PAD = 4;
/** Glyphs whose ink is kept; past this the set starts again. */
const INK_LIMIT = 512;
const PROBE = 'MMMMMMMMMM';

/** A glyph's ink at one phase: its pixels' offsets from the cell's corner, and their coverage. */
interface Ink {
  dx: Int16Array;
  dy: Int16Array;
  /** dy × the picture's width + dx, for the picture the ink was made for. */
  at: Int32Array;
  cover: Uint8Array;
  x0: number;
  x1: number;
  y0: number;
  y1: number;
}

/** A canvas of the layer's own with its context. */
interface Own {
  canvas: LayerCanvas;
  ctx: LayerCtx;
}

const untouched = () => ({ x0: Infinity, y0: Infinity, x1: -1, y1: -1 });

export class GlyphLayer implements GlyphSink {
  private width = 0;
  private height = 0;
  private ratio = 1;
  private canvas: Own | null = null;
  private picture: ImageData | null = null;
  private px = new Uint32Array(0);
  private readonly inks = new Map<string, Ink[]>();
  private inkFont = '';
  private ink: Own | null = null;
  /** The rectangle glyphs touched since the last flush, in device px. */
  private dirty = untouched();

  constructor(
    private readonly ctx: Ctx2D,
    private readonly make: CanvasMaker,
    private readonly newImage: (width: number, height: number) => ImageData = (w, h) => new ImageData(w, h),
  ) {}

  frame(width: number, height: number, ratio: number): void {
    if (width !== this.width || height !== this.height) {
      this.width = width;
      this.height = height;
      this.canvas = null;
      this.picture = null;
      this.inks.clear();
      this.dirty = untouched();
    }
    this.ratio = ratio;
    // Fonts load late: the ink starts again when the font or its advance changes.
    const font = `${this.ctx.font}|${ratio}|${this.ctx.measureText(PROBE).width}`;
    if (font !== this.inkFont) {
      this.inkFont = font;
      this.inks.clear();
    }
  }

  glyph(char: string, x: number, y: number, colour: Rgb, alpha: number): void {
    const xd = x * this.ratio;
    let ix = Math.floor(xd);
    let phase = Math.round((xd - ix) * PHASES);
    if (phase === PHASES) {
      ix += 1;
      phase = 0;
    }
    const iy = Math.round(y * this.ratio);
    const ink = this.inkOf(char)[phase];
    const { width, height } = this;
    const x0 = ix + ink.x0;
    const x1 = ix + ink.x1;
    const y0 = iy + ink.y0;
    const y1 = iy + ink.y1;
    if (ink.cover.length === 0 || x1 < 0 || y1 < 0 || x0 >= width || y0 >= height) return;
    const whole = x0 >= 0 && y0 >= 0 && x1 < width && y1 < height;
    const d = this.dirty;
    d.x0 = Math.min(d.x0, Math.max(0, x0));
    d.y0 = Math.min(d.y0, Math.max(0, y0));
    d.x1 = Math.max(d.x1, Math.min(width - 1, x1));
    d.y1 = Math.max(d.y1, Math.min(height - 1, y1));
    const px = this.pixels();
    const r = (colour >> 16) & 255;
    const g = (colour >> 8) & 255;
    const b = colour & 255;
    const bgr = (b << 16) | (g << 8) | r;
    const base = iy * width + ix;
    const { at, cover, dx, dy } = ink;
    for (let k = 0; k < cover.length; k += 1) {
      if (!whole) {
        const cx = ix + dx[k];
        const cy = iy + dy[k];
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
      }
      const a = cover[k] * alpha;
      if (a < 0.5) continue;
      const i = base + at[k];
      const under = px[i];
      if (under === 0) px[i] = (((a + 0.5) | 0) << 24) | bgr;
      else px[i] = over(under, r, g, b, a);
    }
  }

  flush(): void {
    const d = this.dirty;
    if (d.x1 < 0 || !this.picture) return;
    const w = d.x1 - d.x0 + 1;
    const h = d.y1 - d.y0 + 1;
    const layer = (this.canvas ??= this.own(this.width, this.height, false));
    layer.ctx.putImageData(this.picture, 0, 0, d.x0, d.y0, w, h);
    const { ctx, ratio } = this;
    ctx.save();
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.drawImage(layer.canvas as CanvasImageSource, d.x0, d.y0, w, h, d.x0 / ratio, d.y0 / ratio, w / ratio, h / ratio);
    ctx.restore();
    for (let y = d.y0; y <= d.y1; y += 1) this.px.fill(0, y * this.width + d.x0, y * this.width + d.x1 + 1);
    this.dirty = untouched();
  }

  private pixels(): Uint32Array {
    if (!this.picture) {
      this.picture = this.newImage(this.width, this.height);
      this.px = new Uint32Array(this.picture.data.buffer);
    }
    return this.px;
  }

  /** A glyph's ink at each phase, rendered in white by the canvas in one strip and read back. */
  private inkOf(char: string): Ink[] {
    const known = this.inks.get(char);
    if (known) return known;
    if (this.inks.size >= INK_LIMIT) this.inks.clear();
    const { ratio } = this;
    const pad = Math.ceil(PAD * ratio);
    const boxW = Math.ceil(CELL_W * ratio) + 2 * pad;
    const boxH = Math.ceil(CELL_H * ratio) + 2 * pad;
    const strip = this.inkCanvas(boxW * PHASES, boxH);
    strip.ctx.setTransform(1, 0, 0, 1, 0, 0);
    strip.ctx.clearRect(0, 0, strip.canvas.width, strip.canvas.height);
    strip.ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    strip.ctx.font = this.ctx.font;
    strip.ctx.textBaseline = 'top';
    strip.ctx.fillStyle = '#fff';
    for (let p = 0; p < PHASES; p += 1) strip.ctx.fillText(char, (p * boxW + pad + p / PHASES) / ratio, pad / ratio);
    const data = strip.ctx.getImageData(0, 0, boxW * PHASES, boxH).data;
    const inks: Ink[] = [];
    for (let p = 0; p < PHASES; p += 1) {
      const found: number[] = [];
      for (let row = 0; row < boxH; row += 1)
        for (let col = 0; col < boxW; col += 1) {
          const cover = data[(row * boxW * PHASES + p * boxW + col) * 4 + 3];
          if (cover > 0) found.push(col - pad, row - pad, cover);
        }
      inks.push(this.inkFrom(found));
    }
    this.inks.set(char, inks);
    return inks;
  }

  private inkFrom(found: readonly number[]): Ink {
    const n = found.length / 3;
    const ink: Ink = {
      dx: new Int16Array(n),
      dy: new Int16Array(n),
      at: new Int32Array(n),
      cover: new Uint8Array(n),
      x0: Infinity,
      x1: -Infinity,
      y0: Infinity,
      y1: -Infinity,
    };
    for (let k = 0; k < n; k += 1) {
      const [dx, dy, cover] = [found[3 * k], found[3 * k + 1], found[3 * k + 2]];
      ink.dx[k] = dx;
      ink.dy[k] = dy;
      ink.at[k] = dy * this.width + dx;
      ink.cover[k] = cover;
      ink.x0 = Math.min(ink.x0, dx);
      ink.x1 = Math.max(ink.x1, dx);
      ink.y0 = Math.min(ink.y0, dy);
      ink.y1 = Math.max(ink.y1, dy);
    }
    return ink;
  }

  private inkCanvas(width: number, height: number): Own {
    if (!this.ink || this.ink.canvas.width < width || this.ink.canvas.height < height) this.ink = this.own(width, height, true);
    return this.ink;
  }

  /** `readBack` for a canvas whose pixels are read, which the engine then keeps on the CPU. */
  private own(width: number, height: number, readBack: boolean): Own {
    const canvas = this.make(width, height);
    return { canvas, ctx: canvas.getContext('2d', { willReadFrequently: readBack }) as LayerCtx };
  }
}

/** A pixel of colour (r, g, b) at alpha `a` (0 .. 255) over `under`, straight (not premultiplied) RGBA. */
export function over(under: number, r: number, g: number, b: number, a: number): number {
  const sa = a / 255;
  const da = (under >>> 24) / 255;
  const keep = da * (1 - sa);
  const oa = sa + keep;
  const mixed = (src: number, dst: number) => ((src * sa + dst * keep) / oa + 0.5) | 0;
  return (
    (((oa * 255 + 0.5) | 0) << 24) | (mixed(b, (under >>> 16) & 255) << 16) | (mixed(g, (under >>> 8) & 255) << 8) | mixed(r, under & 255)
  );
}

/** A canvas of the layer's own: offscreen where the engine has it, else an element. */
export const newCanvas: CanvasMaker = (width, height) =>
  typeof OffscreenCanvas !== 'undefined'
    ? new OffscreenCanvas(width, height)
    : Object.assign(document.createElement('canvas'), { width, height });
