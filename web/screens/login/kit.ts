// The life of an animated login screen: building, the frame loop, sizing, stopping and letting go.
// The characters are ordinary text; the canvas behind them only adds light. Any failure while
// drawing lets go of the motion and leaves the text as it is.
import { type Cell, screenFontSize, userFontSize } from './cells';
import { blob, drawStars, freezeCanvas, type Rgb, type Star } from './sky';

type Timer = number;

export interface BuiltCell {
  el: Cell;
  text: string;
  colour: string;
}

/** Where the text's cells are on the canvas, in CSS pixels. */
export interface CellBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export abstract class AnimatedScreen {
  cx: CanvasRenderingContext2D | null;
  W = 0;
  H = 0;
  last = 0;
  t0 = 0;
  running: boolean;
  timers: Timer[] = [];
  ivals: Timer[] = [];
  raf = 0;
  retired = false;
  frozen = false;
  observer: ResizeObserver | null = null;
  onSize: (() => void) | null = null;
  prompt: HTMLElement | null = null;
  built: BuiltCell[] = [];
  cell: CellBox = { x: 0, y: 0, w: 0, h: 0 };
  protected readonly win: Window & typeof globalThis;

  constructor(
    readonly wrap: HTMLElement,
    readonly term: HTMLElement,
    readonly cv: HTMLCanvasElement,
    readonly still: boolean,
    /** Columns and rows of the text. */
    readonly cols: number,
    readonly lines: number,
  ) {
    this.win = wrap.ownerDocument.defaultView as Window & typeof globalThis;
    this.cx = cv.getContext('2d');
    this.running = !still;
  }

  /** Builds the screen's elements. */
  protected abstract build(): void;
  /** Draws one frame of the theme: `ms` since the start, `dt` seconds since the last frame. */
  protected abstract frame(ms: number, dt: number): void;
  /** Forgets the theme's particles. */
  protected abstract dropParticles(): void;
  /** The prompt's padding under the screen, in px. */
  protected abstract readonly promptGap: number;
  /** The screen's background, stretched over the screen and its joined prompt. */
  protected abstract readonly background: string;

  /** Runs `step` after `ms`; in still mode at once. Reveal steps are never cancelled. */
  later(ms: number, step: () => void): void {
    if (this.still) {
      step();
      return;
    }
    const timer = this.win.setTimeout(() => {
      this.timers = this.timers.filter((t) => t !== timer);
      this.guard(step);
    }, ms);
    this.timers.push(timer);
  }

  /** Runs `step` every `ms` while moving; never in still mode. */
  every(ms: number, step: () => void): void {
    if (this.still) return;
    this.ivals.push(this.win.setInterval(() => this.guard(step), ms));
  }

  private guard(step: () => void): void {
    try {
      step();
    } catch {
      this.letGo();
    }
  }

  /** Builds; a failure retires the screen and is passed on, so that the text is written plainly. */
  prepare(): void {
    this.t0 = this.last = this.win.performance.now();
    try {
      this.build();
      this.built = [...this.wrap.querySelectorAll<Cell>('span')]
        .filter((el) => el.qmLetter !== undefined)
        .map((el) => ({ el, text: el.textContent ?? '', colour: el.style.color }));
    } catch (error) {
      this.retire();
      throw error;
    }
  }

  start(): void {
    try {
      this.observer = new this.win.ResizeObserver(() => this.size());
      this.observer.observe(this.wrap);
      this.size();
    } catch {
      this.letGo();
    }
  }

  readonly tick = (now: number): void => {
    this.raf = 0;
    if (!this.wrap.isConnected) {
      this.letGo();
      return;
    }
    if (this.W > 0 && this.H > 0 && !this.draw(now)) return;
    if (this.running) this.raf = this.win.requestAnimationFrame(this.tick);
  };

  /** One frame; a failure lets go and answers false, leaving the text as it is. */
  draw(now: number): boolean {
    try {
      const dt = Math.min(0.05, Math.max(0, (now - this.last) / 1000));
      this.last = now;
      this.cx?.clearRect(0, 0, this.W, this.H);
      this.frame(now - this.t0, dt);
      return true;
    } catch {
      this.letGo();
      return false;
    }
  }

  size(): void {
    if (!this.wrap.isConnected || this.retired) {
      this.letGo();
      return;
    }
    try {
      if (this.frozen) {
        this.sizePrompt();
        return;
      }
      const narrow = this.cols <= 40;
      this.term.style.fontSize = `${screenFontSize(this.wrap.clientWidth, narrow, userFontSize(this.wrap.ownerDocument))}px`;
      this.W = this.wrap.clientWidth;
      this.H = this.wrap.clientHeight;
      const ratio = this.win.devicePixelRatio || 1;
      this.cv.width = Math.round(this.W * ratio);
      this.cv.height = Math.round(this.H * ratio);
      this.cx?.setTransform(ratio, 0, 0, ratio, 0, 0);
      const outer = this.wrap.getBoundingClientRect();
      const text = this.term.getBoundingClientRect();
      this.cell = { x: text.left - outer.left, y: text.top - outer.top, w: text.width / this.cols, h: text.height / this.lines };
      this.onSize?.();
      if (this.running) {
        if (!this.raf) this.raf = this.win.requestAnimationFrame(this.tick);
      } else if (this.still) {
        this.draw(this.win.performance.now());
      }
      this.sizePrompt();
    } catch {
      this.letGo();
    }
  }

  /** The joined prompt: the text's size and left edge, under the screen's own background. */
  joinPrompt(prompt: HTMLElement): void {
    this.prompt = prompt;
    this.wrap.classList.add('joined');
    prompt.classList.add('qmscr-prompt');
    this.sizePrompt();
  }

  private sizePrompt(): void {
    const prompt = this.prompt;
    if (!prompt) return;
    const outer = this.wrap.getBoundingClientRect();
    prompt.style.fontSize = this.term.style.fontSize;
    prompt.style.paddingLeft = `${this.term.getBoundingClientRect().left - outer.left}px`;
    prompt.style.paddingBottom = `${this.promptGap}px`;
    const whole = outer.height + prompt.getBoundingClientRect().height;
    for (const [element, y] of [
      [this.wrap, '0'],
      [prompt, `${-outer.height}px`],
    ] as const) {
      element.style.background = this.background;
      element.style.backgroundSize = `100% ${whole}px`;
      element.style.backgroundPosition = `0 ${y}`;
      element.style.backgroundRepeat = 'no-repeat';
    }
  }

  /** Ends the motion on a still frame; reveal steps still run, without motion. */
  stop(): void {
    if (!this.still && this.running) {
      this.running = false;
      this.cancelMotion();
      this.wrap.classList.add('still');
      this.restSpans();
      this.dropParticles();
      if (this.W > 0 && this.H > 0) this.draw(this.win.performance.now());
    }
    if (!this.frozen) freezeCanvas(this.cv, () => (this.frozen = true));
  }

  /** Every character back to its built text and colour, without filters or shadows. */
  restSpans(): void {
    for (const { el, text, colour } of this.built) {
      if (el.textContent !== text) el.textContent = text;
      el.style.color = colour;
      el.style.filter = '';
      el.style.textShadow = '';
      el.style.top = '';
    }
    this.term.style.filter = '';
  }

  retire(): void {
    this.stop();
    this.retired = true;
    this.letGo();
  }

  letGo(): void {
    this.running = false;
    this.cancelMotion();
    this.wrap.classList.add('still');
    this.observer?.disconnect();
    this.observer = null;
    try {
      this.cx?.clearRect(0, 0, this.W, this.H);
    } catch {
      // nothing more to let go of
    }
  }

  private cancelMotion(): void {
    if (this.raf) this.win.cancelAnimationFrame(this.raf);
    this.raf = 0;
    for (const ival of this.ivals) this.win.clearInterval(ival);
    this.ivals = [];
  }

  blob(x: number, y: number, radius: number, colour: Rgb, alpha: number): void {
    if (this.cx) blob(this.cx, x, y, radius, colour, alpha);
  }

  drawStars(
    stars: readonly Star[],
    seconds: number,
    count: number,
    colour: Rgb,
    brightness: number,
    height: number,
    path?: (cx: CanvasRenderingContext2D, x: number, y: number, radius: number) => void,
  ): void {
    if (this.cx) drawStars(this.cx, this, stars, seconds, count, colour, brightness, height, path);
  }
}
