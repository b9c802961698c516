// Glyphs of one row that share a colour and alpha, drawn as one string: each text call costs far
// more than a glyph in it, and a dense scene has thousands of cells. Every glyph keeps its cell.
import type { Ctx2D } from './frame-context';
import { CELL_W } from './scene';

/** Alpha steps over the glyphs' range: finer than this the eye cannot tell on a dim backdrop. */
export const ALPHA_STEPS = 64;
/** How far a run's last glyph may stray from its cell when the font's advance is not the cell's. */
export const MAX_DRIFT_PX = 0.25;
/** Empty cells a run spans with blanks before it rather starts again: in WebKitGTK a blank costs
 * about a twentieth of a text call. */
export const MAX_GAP = 16;

/** The alpha step nearest `alpha` of `top`; a glyph bright enough to draw keeps at least one. */
export function alphaStep(alpha: number, top: number): number {
  return Math.max(1, Math.min(ALPHA_STEPS, Math.round((alpha / top) * ALPHA_STEPS)));
}

interface Run {
  start: number;
  end: number;
  text: string;
  fill: string;
  step: number;
}

/**
 * Fits the font's advance to the cell width, by letter spacing where the canvas has it, once per
 * frame after the font is set (fonts load late). Answers the longest run in cells it allows.
 */
export function fitGlyphs(ctx: Ctx2D): number {
  const spaced = typeof ctx.letterSpacing === 'string';
  if (spaced) ctx.letterSpacing = '0px';
  const advance = measureAdvance(ctx);
  if (!spaced || Math.abs(CELL_W - advance) < EXACT_PX) return spanFor(advance);
  ctx.letterSpacing = `${CELL_W - advance}px`;
  // A canvas that rounds the spacing away shows it in its measure.
  return spanFor(measureAdvance(ctx));
}

const EXACT_PX = 1e-3;
const PROBE = 'MMMMMMMMMM';
const measureAdvance = (ctx: Ctx2D): number => ctx.measureText(PROBE).width / PROBE.length;

function spanFor(advance: number): number {
  const drift = Math.abs(advance - CELL_W);
  return drift < EXACT_PX / PROBE.length ? Infinity : Math.max(1, Math.floor(MAX_DRIFT_PX / drift) + 1);
}

/** The glyphs of one drawing pass, row by row: `row`, its `cell`s, and `flush` at the end. */
export class GlyphRuns {
  private x = 0;
  private y = 0;
  private readonly open = new Map<number, Run>();
  private lastFill = '';
  private lastStep = -1;

  /** `span` from `fitGlyphs`; alphas are steps of `top`. */
  constructor(
    private readonly ctx: Ctx2D,
    private readonly span: number,
    private readonly top: number,
  ) {}

  /** A new row: its cells' x is `x` plus the column times the cell width. */
  row(x: number, y: number): void {
    this.flush();
    this.x = x;
    this.y = y;
  }

  /** One glyph at a column of the row, with its colour key, fill style and alpha. */
  cell(col: number, char: string, colour: number, fill: string, alpha: number): void {
    const step = alphaStep(alpha, this.top);
    const code = char.charCodeAt(0);
    // Only plain ASCII is sure to be drawn by the font itself at its advance.
    if (char.length !== 1 || code <= 32 || code > 126) {
      this.draw({ start: col, end: col, text: char, fill, step });
      return;
    }
    const key = colour * (ALPHA_STEPS + 1) + step;
    const run = this.open.get(key);
    if (run && col - run.end - 1 <= MAX_GAP && col - run.start < this.span) {
      run.text += ' '.repeat(col - run.end - 1) + char;
      run.end = col;
      return;
    }
    if (run) this.draw(run);
    this.open.set(key, { start: col, end: col, text: char, fill, step });
  }

  /** Draws the open runs; glyphs of one row never overlap, so their order does not matter. */
  flush(): void {
    for (const run of this.open.values()) this.draw(run);
    this.open.clear();
  }

  private draw(run: Run): void {
    const { ctx } = this;
    if (run.step !== this.lastStep) {
      ctx.globalAlpha = (run.step * this.top) / ALPHA_STEPS;
      this.lastStep = run.step;
    }
    // Setting a fill style parses it again each time: set it only when the colour changes.
    if (run.fill !== this.lastFill) {
      ctx.fillStyle = run.fill;
      this.lastFill = run.fill;
    }
    ctx.fillText(run.text, this.x + run.start * CELL_W, this.y);
  }
}
