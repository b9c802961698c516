import { describe, expect, it } from 'vitest';
import { GlyphLayer, over, PHASES, type LayerCanvas } from './glyph-layer';
import type { Ctx2D } from './frame-context';
import { rgb } from './grid';

/**
 * Canvases whose text is a 2 x 3 block of ink at the glyph's corner, its columns shaded by the
 * corner's fraction of a device pixel as a canvas's smoothing would: a glyph set at x + 0.25 px
 * covers its first column at 0.75 and the next at 0.25.
 */
function fakeCanvases() {
  const inkCalls: string[] = [];
  const puts: number[][] = [];
  let current = new Uint8ClampedArray(0);
  const make = (width: number, height: number): LayerCanvas => {
    const pixels = new Uint8ClampedArray(width * height * 4);
    let scale = 1;
    const ctx = {
      font: '',
      fillStyle: '',
      textBaseline: 'top',
      setTransform: (a: number) => void (scale = a),
      clearRect: () => pixels.fill(0),
      measureText: () => ({ width: 72 }),
      fillText(char: string, x: number, y: number) {
        inkCalls.push(char);
        const [dx, dy] = [x * scale, y * scale];
        const col = Math.floor(dx);
        const frac = dx - col;
        for (let row = 0; row < 3; row += 1)
          for (const [c, cover] of [
            [col, 1 - frac],
            [col + 1, 1],
            [col + 2, frac],
          ] as const)
            if (cover > 0) pixels[((Math.round(dy) + row) * width + c) * 4 + 3] = Math.round(cover * 255);
      },
      getImageData: (x: number, y: number, w: number, h: number) => {
        const data = new Uint8ClampedArray(w * h * 4);
        for (let row = 0; row < h; row += 1)
          data.set(pixels.subarray(((y + row) * width + x) * 4, ((y + row) * width + x + w) * 4), row * w * 4);
        return { data, width: w, height: h };
      },
      putImageData: (image: ImageData, _x: number, _y: number, ...rect: number[]) => {
        current = new Uint8ClampedArray(image.data);
        puts.push(rect);
      },
    };
    return { width, height, getContext: () => ctx };
  };
  return { make, inkCalls, puts, picture: () => current };
}

function target() {
  const draws: number[][] = [];
  const ctx = {
    font: '12px test',
    globalAlpha: 0.3,
    globalCompositeOperation: 'lighter',
    measureText: () => ({ width: 72 }),
    save() {},
    restore() {},
    drawImage: (_image: unknown, ...args: number[]) => void draws.push(args),
  };
  return { ctx: ctx as unknown as Ctx2D & { font: string }, draws };
}

function layer(width = 40, height = 30, ratio = 1) {
  const canvases = fakeCanvases();
  const { ctx, draws } = target();
  const glyphs = new GlyphLayer(
    ctx,
    canvases.make,
    (w, h) => ({ data: new Uint8ClampedArray(w * h * 4), width: w, height: h }) as ImageData,
  );
  glyphs.frame(width, height, ratio);
  const pixel = (x: number, y: number) => Array.from(canvases.picture().subarray((y * width + x) * 4, (y * width + x) * 4 + 4));
  return { glyphs, ctx, draws, pixel, ...canvases };
}

const RED = rgb(255, 0, 0);
const BLUE = rgb(0, 0, 255);

describe('the glyph layer', () => {
  it('lays a glyph down in its colour at its alpha, and draws only where glyphs went, once', () => {
    const t = layer();
    t.glyphs.glyph('a', 10, 5, rgb(200, 100, 50), 0.5);
    t.glyphs.flush();
    expect(t.pixel(10, 5)).toEqual([200, 100, 50, 128]);
    expect(t.pixel(11, 7)).toEqual([200, 100, 50, 128]);
    expect(t.pixel(12, 5)).toEqual([0, 0, 0, 0]);
    expect(t.pixel(9, 5)).toEqual([0, 0, 0, 0]);
    expect(t.puts).toEqual([[10, 5, 2, 3]]);
    expect(t.draws).toEqual([[10, 5, 2, 3, 10, 5, 2, 3]]);
    t.glyphs.flush();
    expect(t.draws).toHaveLength(1);
    // What was flushed is gone from the picture: the next glyph's rectangle shows nothing older.
    t.glyphs.glyph('a', 20, 5, RED, 1);
    t.glyphs.flush();
    expect(t.pixel(10, 5)).toEqual([0, 0, 0, 0]);
  });

  it.each([
    ['a quarter pixel right', 10.25, 1, [10, 5], [191, 255, 64]],
    ['three quarters right', 10.75, 1, [10, 5], [64, 255, 191]],
    ['nearly the next pixel, which it takes', 10.9, 1, [11, 5], [255, 255, 0]],
    ['at twice the pixels, half a pixel right', 5.25, 2, [10, 10], [128, 255, 128]],
  ])('sets a glyph %s at the nearest of its rendered phases', (_, x, ratio, [px, py], covers) => {
    const t = layer(40, 30, ratio);
    t.glyphs.glyph('a', x, py / ratio, RED, 1);
    t.glyphs.flush();
    expect([0, 1, 2].map((k) => t.pixel(px + k, py)[3])).toEqual(covers);
  });

  it('keeps within the picture a glyph partly off any edge, and skips one wholly off', () => {
    const t = layer(20, 10);
    for (const [x, y] of [
      [-1, -2],
      [19, 8],
      [-30, 0],
      [0, 40],
    ])
      t.glyphs.glyph('a', x, y, RED, 1);
    t.glyphs.flush();
    expect(t.puts).toEqual([[0, 0, 20, 10]]);
    expect(t.pixel(0, 0)[3]).toBe(255);
    expect(t.pixel(19, 9)[3]).toBe(255);
    expect(t.pixel(5, 5)[3]).toBe(0);
  });

  it('blends a glyph over another as a canvas would', () => {
    const t = layer();
    t.glyphs.glyph('a', 10, 5, RED, 0.5);
    t.glyphs.glyph('a', 10, 5, BLUE, 0.5);
    t.glyphs.flush();
    expect(t.pixel(10, 5)).toEqual([85, 0, 170, 192]);
  });

  it('renders a glyph once per font, at every phase, and again when the font or its advance changes', () => {
    const t = layer();
    t.glyphs.glyph('a', 1, 1, RED, 1);
    t.glyphs.glyph('a', 5.5, 1, RED, 1);
    t.glyphs.glyph('b', 9, 1, RED, 1);
    expect(t.inkCalls).toEqual([...Array(PHASES).fill('a'), ...Array(PHASES).fill('b')]);
    t.glyphs.frame(40, 30, 1);
    t.glyphs.glyph('a', 1, 1, RED, 1);
    expect(t.inkCalls).toHaveLength(2 * PHASES);
    t.ctx.font = '12px other';
    t.glyphs.frame(40, 30, 1);
    t.glyphs.glyph('a', 1, 1, RED, 1);
    expect(t.inkCalls).toHaveLength(3 * PHASES);
  });
});

describe('one pixel over another', () => {
  const straight = (value: number) => [value & 255, (value >>> 8) & 255, (value >>> 16) & 255, value >>> 24];
  const pack = ([r, g, b, a]: number[]) => ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
  it.each([
    ['opaque over anything is itself', [10, 20, 30, 255], [255, 0, 0, 255], [255, 0, 0, 255]],
    ['faint over opaque keeps the opaque alpha', [0, 0, 255, 255], [255, 0, 0, 51], [51, 0, 204, 255]],
    ['half over half', [255, 0, 0, 128], [0, 0, 255, 128], [85, 0, 170, 192]],
  ])('%s', (_, under, [r, g, b, a], want) => {
    expect(straight(over(pack(under), r, g, b, a))).toEqual(want);
  });
});
