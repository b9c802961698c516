// What the narrow and the wide screen share: the banner's rows as text, its lanterns, the reveal
// and the theme's effect on top.
import type { ColourLetter, ScreenRowKind, ScreenRows } from '../../core/screens/login-screen-types';
import { type Cell, LINE_HEIGHT, copyRows, letterSpan } from './cells';
import type { ScreenEffect } from './effects/effect';
import { AnimatedScreen } from './kit';
import { type Lantern, buildLanterns, lightFlames, swayOf } from './lanterns';
import type { Reveal } from './schedule';
import { type Comet, type Star, makeStars } from './sky';
import type { ScreenName, ScreenTheme } from './themes';

export type Grid = [string, ColourLetter][][];

export interface BannerParts {
  wrap: HTMLElement;
  term: HTMLElement;
  cv: HTMLCanvasElement;
  still: boolean;
}

export abstract class BannerScreen extends AnimatedScreen {
  readonly rows: Grid;
  readonly kinds: readonly ScreenRowKind[];
  lamps: Lantern[] = [];
  rowEls: HTMLElement[] = [];
  /** The cells of each row (lifted lantern cells are blanks here). */
  cells: Cell[][] = [];
  flames: Cell[] = [];
  readonly stars: Star[];
  comet: Comet | null = null;
  readonly random: () => number = Math.random;
  private effect: ScreenEffect | null = null;
  protected readonly background: string;

  constructor(
    parts: BannerParts,
    readonly name: ScreenName,
    screen: ScreenRows,
    readonly d: ScreenTheme,
    readonly narrow: boolean,
    starCount: number,
    private readonly makeEffect: (screen: BannerScreen) => ScreenEffect,
  ) {
    const rows = copyRows(screen.rows);
    super(parts.wrap, parts.term, parts.cv, parts.still, narrow ? 40 : 80, rows.length);
    this.rows = rows;
    this.kinds = [...screen.kinds];
    this.stars = makeStars(starCount, 1.1);
    this.background = d.bg;
  }

  protected abstract reveal(): Reveal;

  /** Rows of a kind, in order. */
  rowsOf(kind: ScreenRowKind): number[] {
    return this.kinds.flatMap((k, row) => (k === kind ? [row] : []));
  }

  protected build(): void {
    const doc = this.wrap.ownerDocument;
    this.wrap.style.background = this.d.bg;
    this.wrap.style.setProperty('--qmscr-glow', this.d.glow);
    this.term.style.width = `${this.cols}ch`;
    this.term.style.height = `${this.lines * LINE_HEIGHT}em`;
    this.lamps = buildLanterns(doc, this.rows, this.d, this.random);
    this.effect = this.makeEffect(this);
    this.effect.lift?.();
    this.rows.forEach((row, index) => {
      const el = doc.createElement('div');
      el.className = `qmscr-row ${this.kinds[index] ?? 'blank'}`;
      el.style.top = `${index * LINE_HEIGHT}em`;
      const cells = row.map(([char, letter], col) => letterSpan(char, letter, index, col, doc));
      el.append(...cells);
      this.term.appendChild(el);
      this.rowEls.push(el);
      this.cells.push(cells);
    });
    for (const lamp of this.lamps) this.term.appendChild(lamp.el);
    this.flames = lightFlames([...this.cells.flat(), ...this.lamps.flatMap((lamp) => lamp.cells)], this.d);
    this.effect.build?.();
    this.showOnSchedule(this.reveal());
  }

  private showOnSchedule({ rows }: Reveal): void {
    for (const { row, at, step } of rows) {
      const el = this.rowEls[row];
      if (!el) continue;
      if (step === undefined) {
        el.classList.add('qmscr-dim');
        this.later(at, () => el.classList.remove('qmscr-dim'));
        continue;
      }
      const cells = this.cells[row];
      cells.forEach((cell, k) => {
        if (cell.textContent === ' ') return;
        cell.classList.add('qmscr-untyped');
        this.later(at + k * step, () => cell.classList.remove('qmscr-untyped'));
      });
    }
  }

  protected frame(ms: number, dt: number): void {
    const seconds = ms / 1000;
    for (const lamp of this.lamps) lamp.el.style.transform = `rotate(${swayOf(lamp, this.d.sway, seconds).toFixed(2)}deg)`;
    this.effect?.frame(ms, dt);
  }

  protected dropParticles(): void {
    this.effect?.drop?.();
  }

  override restSpans(): void {
    super.restSpans();
    for (const el of this.rowEls) el.style.transform = '';
  }

  /** The centre of a cell on the canvas, in CSS pixels. */
  at(col: number, row: number): [x: number, y: number] {
    return [this.cell.x + (col + 0.5) * this.cell.w, this.cell.y + (row + 0.5) * this.cell.h];
  }
}
