// The backdrop's cells on typed arrays: a frame writes thousands of them, so no object per cell.

/** A colour packed as 0xRRGGBB. */
export type Rgb = number;

export const rgb = (r: number, g: number, b: number): Rgb => ((r & 255) << 16) | ((g & 255) << 8) | (b & 255);

/** Past this alpha a character would outshine the game's text in front of it. */
const MAX_ALPHA = 0.62;
/** Bright colours are held down further: alpha never above this over their luma. */
const LUMA_LIMIT = 104;

export function luma(colour: Rgb): number {
  return 0.2126 * ((colour >> 16) & 255) + 0.7152 * ((colour >> 8) & 255) + 0.0722 * (colour & 255);
}

/** A glow: centre and radius in px, its colour and alpha. */
export type Glow = [x: number, y: number, radius: number, colour: Rgb, alpha: number];
/** A window panel through which the outdoor sky shows: [c0, r0, c1, r1] inclusive. */
export type Panel = [c0: number, r0: number, c1: number, r1: number];

export class Grid {
  readonly ch: Uint32Array;
  readonly rgb: Uint32Array;
  readonly a: Float32Array;
  readonly isStar: Uint8Array;
  readonly glow: Glow[] = [];
  readonly panel: Panel[] = [];

  constructor(
    readonly cols: number,
    readonly rows: number,
    public gain = 1,
  ) {
    const cells = cols * rows;
    this.ch = new Uint32Array(cells);
    this.rgb = new Uint32Array(cells);
    this.a = new Float32Array(cells);
    this.isStar = new Uint8Array(cells);
  }

  clear(): void {
    this.ch.fill(0);
    this.a.fill(0);
    this.isStar.fill(0);
    this.glow.length = 0;
    this.panel.length = 0;
  }

  /** Character code 0 marks an empty cell. */
  put(col: number, row: number, char: string, colour: Rgb, alpha: number): void {
    this.set(col, row, char, colour, alpha, 0);
  }

  star(col: number, row: number, char: string, colour: Rgb, alpha: number): void {
    this.set(col, row, char, colour, alpha, 1);
  }

  /** Every non-blank character of the text, from the column on. */
  text(col: number, row: number, text: string, colour: Rgb, alpha: number): void {
    let c = col;
    for (const char of text) {
      if (char !== ' ') this.put(c, row, char, colour, alpha);
      c += 1;
    }
  }

  private set(col: number, row: number, char: string, colour: Rgb, alpha: number, star: number): void {
    const c = Math.round(col);
    const r = Math.round(row);
    if (c < 0 || r < 0 || c >= this.cols || r >= this.rows || !(alpha > 0)) return;
    const i = r * this.cols + c;
    this.ch[i] = char.codePointAt(0) ?? 0;
    this.rgb[i] = colour;
    this.a[i] = Math.min(MAX_ALPHA, alpha * this.gain, LUMA_LIMIT / Math.max(1, luma(colour)));
    this.isStar[i] = star;
  }
}
