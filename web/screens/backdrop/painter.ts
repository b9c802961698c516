// The backdrop's drawing side: the scenes, weights, hour, transitions and effects, and the frame
// loop that draws them. It runs in the worker on an offscreen canvas, or on the page when it must;
// it speaks to the page only through `post`.
import { BASE_CTORS, createSceneArt, type SceneArt } from './art';
import { CHANGE_SECONDS, type ChangeKind } from './change';
import { canvasLeft, layout, type Layout } from './layout';
import { drawCells } from './cells';
import { GlyphLayer, newCanvas, type GlyphSink } from './glyph-layer';
import { CharMasks } from './colours';
import { frameMs, MAX_DT } from './cadence';
import { drawBubbles, drawDreams, newDreams, type DreamState } from './dreams';
import type { Ctx2D, Frame, SceneSlot } from './frame-context';
import { outdoors } from './frame-context';
import type { Rgb } from './grid';
import type { PainterMessage, PainterReport, RoomFlags } from './protocol';
import { drawGlows, drawPanels, skyColours, skyCss } from './sky';
import { drawSunMoon } from './sun';
import { drawTransition, progressOf, snapshot, type Snapshot, type Transition } from './transitions';
import { drawWeather, newWeather, resetWeather, type WeatherState } from './weather';
import type { HourState, SceneCtor, Weather } from './scene';
import { dreamShows, isDream, isTime, severity, startWeights, stepWeights, type Weights } from './weights';

/** The canvas the painter sizes: a page canvas or an offscreen one. */
export interface PainterCanvas {
  width: number;
  height: number;
}

export interface AnimationFrames {
  request(callback: (now: number) => void): number;
  cancel(handle: number): void;
}

export interface PainterOptions {
  canvas: PainterCanvas;
  ctx: Ctx2D;
  frames: AnimationFrames;
  post: (report: PainterReport) => void;
  random?: () => number;
  ctors?: Readonly<Record<string, SceneCtor>>;
  still?: boolean;
  /** Where glyphs are set; a pixel layer over `ctx` unless given. */
  glyphs?: GlyphSink;
}

/** Least spacing of sky rewrites outside transitions, in ms of the animation clock. */
export const SKY_DRIFT_MS = 250;

const WEATHER_SET: ReadonlySet<string> = new Set(['clear', 'cloudy', 'rain', 'storm']);

export class BackdropPainter {
  readonly w: Weights = startWeights();
  readonly HOUR: HourState = { n: 21, stamp: 0, next: 0 };
  hourKnown = false;
  L: Layout = layout(0, 0, 1);
  cur: SceneSlot | null = null;
  nxt: SceneSlot | null = null;
  tr: Transition | null = null;
  snap: Snapshot | null = null;
  readonly weather: WeatherState = newWeather();
  readonly dreams: DreamState = newDreams();
  font = 'monospace';
  focused = true;
  visible = true;
  running = false;
  frames = 0;
  /** Animation clock in ms, advanced by drawn frames' dt. */
  clock = 0;
  private raf = 0;
  private last = 0;
  private lastDraw = -Infinity;
  private left = -1;
  private skyText = '';
  private skyAt = -Infinity;
  private readonly art: SceneArt;
  private readonly masks: CharMasks;
  private readonly random: () => number;
  private readonly still: boolean;
  private readonly glyphs: GlyphSink;

  constructor(private readonly o: PainterOptions) {
    this.random = o.random ?? Math.random;
    this.still = o.still ?? false;
    this.glyphs = o.glyphs ?? new GlyphLayer(o.ctx, newCanvas);
    this.art = createSceneArt(this.w.T, this.HOUR, o.ctors ?? BASE_CTORS);
    this.masks = new CharMasks(this.w);
  }

  take(message: PainterMessage): void {
    switch (message.type) {
      case 'size':
        this.resize(message.width, message.height, message.ratio);
        break;
      case 'sky':
        this.sky(message.hour, message.sun, message.sky, message.snow);
        break;
      case 'dream':
        this.dream(message.dream, message.strength);
        break;
      case 'room':
        this.room(message.key, message.ctor, message.mask, message.change, message.flags);
        break;
      case 'quit':
        this.quit();
        break;
      case 'font':
        this.font = message.font;
        break;
      case 'focus':
        this.focused = message.focused;
        break;
      case 'visible':
        this.visible = message.visible;
        break;
      case 'stop':
        this.stop();
        return;
    }
    this.paint();
  }

  resize(width: number, height: number, ratio: number): void {
    const before = this.L;
    this.L = layout(width, height, ratio);
    resetWeather(this.weather);
    if (before.COLS === this.L.COLS && before.ROWS === this.L.ROWS) return;
    this.finishTransition();
    this.art.setSize(this.L.COLS, this.L.ROWS);
    if (this.cur) this.cur = this.slot(this.cur.key, this.cur.ctor, this.cur.mask, this.cur);
  }

  get sized(): boolean {
    return this.L.COLS > 0 && this.L.ROWS > 0;
  }

  sky(hour: number, sun: string, sky: string, snow: boolean): void {
    if (Number.isFinite(hour) && hour !== this.HOUR.n) {
      this.HOUR.n = hour;
      if (this.hourKnown) this.HOUR.stamp += 1;
    }
    this.hourKnown = true;
    if (isTime(sun)) this.w.tT = sun;
    if (WEATHER_SET.has(sky)) this.w.tX = snow && (sky === 'rain' || sky === 'storm') ? 'snow' : (sky as Weather);
  }

  dream(type: string, strength: number): void {
    this.w.tD = isDream(type) ? type : 'none';
    this.w.tS = severity(strength);
  }

  private slot(key: string, ctor: string, mask: 'in' | 'out', flags: RoomFlags): SceneSlot {
    const bg = this.art.make(ctor);
    this.art.setGain(bg.gain ?? 1);
    return { key, ctor, bg, mask, out: flags.out, water: flags.water, deep: flags.deep, G: this.art.grid(), lit: null };
  }

  private bare(slot: SceneSlot): SceneSlot {
    return { ...slot, key: '' };
  }

  /** The slot being shown or coming in. */
  get showing(): SceneSlot | null {
    return this.nxt ?? this.cur;
  }

  room(key: string, ctor: string, mask: 'in' | 'out', change: ChangeKind, flags: RoomFlags): void {
    const shown = this.showing;
    if (shown && shown.key === key && change !== 'death' && change !== 'login') {
      if (shown.deep !== flags.deep) shown.lit = null;
      Object.assign(shown, flags);
      return;
    }
    this.finishTransition();
    const next = this.slot(key, ctor, mask, flags);
    if (!this.cur || change === 'login') this.cur = this.bare(next);
    if (this.still || !this.sized) {
      this.cur = next;
      return;
    }
    this.begin(change, next);
  }

  quit(): void {
    this.finishTransition();
    if (!this.cur || this.cur.key === '') return;
    const bare = this.bare(this.cur);
    if (this.still || !this.sized) this.cur = bare;
    else this.begin('quit', bare);
  }

  private begin(kind: ChangeKind, next: SceneSlot): void {
    if (kind === 'death' && this.cur) this.snap = snapshot(this.cur);
    this.nxt = next;
    this.tr = { elapsed: 0, length: CHANGE_SECONDS[kind], kind, progress: 0 };
    // The change runs from now: the next frame's dt must not count the wait (and the new scene's build) before it.
    this.last = -1;
    this.o.post({ type: 'change', kind, length: this.tr.length });
  }

  finishTransition(): void {
    if (!this.tr || !this.nxt) return;
    const kind = this.tr.kind;
    this.cur = this.nxt;
    this.nxt = null;
    this.tr = null;
    this.snap = null;
    this.o.post({ type: 'done', kind });
  }

  /** Starts the loop, or in still mode draws the one frame. */
  paint(): void {
    if (!this.cur) return;
    if (this.still) {
      stepWeights(this.w, 0, this.cur.bg, true);
      this.draw(0);
      return;
    }
    if (this.running || !this.visible || !this.sized) return;
    this.running = true;
    this.last = -1;
    this.raf = this.o.frames.request((now) => this.frame(now));
  }

  stop(): void {
    this.running = false;
    this.o.frames.cancel(this.raf);
  }

  /**
   * One animation frame: draws when the cadence allows, and stops when nothing is left to move.
   * The next frame is asked for only after this one was drawn, so a drawing that throws stops the loop.
   */
  frame(now: number): void {
    if (!this.running) return;
    const cur = this.cur;
    if (!this.visible || !this.sized || !cur) {
      this.running = false;
      return;
    }
    this.drawDue(now, cur);
    if (this.running) this.raf = this.o.frames.request((t) => this.frame(t));
  }

  private drawDue(now: number, cur: SceneSlot): void {
    const spacing = frameMs({
      focused: this.focused,
      transition: this.tr !== null,
      falling: this.w.X.rain + this.w.X.storm + this.w.X.snow,
      dream: dreamShows(this.w),
    });
    if (now - this.lastDraw < spacing) return;
    const dt = this.last < 0 ? 0 : Math.min(MAX_DT, (now - this.last) / 1000);
    this.last = now;
    this.lastDraw = now;
    this.clock += dt * 1000;
    stepWeights(this.w, dt, (this.nxt ?? cur).bg);
    if (this.tr) {
      this.tr.elapsed += dt;
      this.tr.progress = progressOf(this.tr.elapsed, this.tr.length);
      if (this.tr.progress >= 1) this.finishTransition();
    }
    this.draw(dt);
    // A bare sky does not move: drawn once, the loop rests until the next message.
    if (this.cur?.key === '' && !this.tr) this.stop();
  }

  /** Draws the current state once. */
  draw(dt: number): void {
    const cur = this.cur;
    if (!cur) return;
    this.frames += 1;
    const L = this.L;
    const fit = this.tr !== null || dreamShows(this.w);
    const left = canvasLeft(L, fit);
    const { canvas, ctx } = this.o;
    const width = Math.max(1, Math.round((L.FW - left) * L.DP));
    const height = Math.max(1, Math.round(L.FH * L.DP));
    if (left !== this.left || canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      this.left = left;
      this.o.post({ type: 'fit', left });
    } else ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.setTransform(L.DP, 0, 0, L.DP, 0, 0);
    ctx.globalAlpha = 1;
    ctx.font = `12px ${this.font}`;
    ctx.textBaseline = 'top';
    const seconds = this.clock / 1000;
    this.masks.frame(seconds);
    this.glyphs.frame(canvas.width, canvas.height, L.DP);
    const f: Frame = {
      ctx,
      L,
      left,
      w: this.w,
      masks: this.masks,
      seconds,
      dt,
      random: this.random,
      still: this.still,
      glyphs: this.glyphs,
    };
    const jolt = this.dreams.gl;
    let sky: readonly Rgb[];
    if (this.tr && this.nxt) {
      this.drawScene(cur, seconds, dt);
      this.drawScene(this.nxt, seconds, dt);
      // The sky's lights and weather stay through the change when either side is outdoors.
      const open = outdoors(cur) || outdoors(this.nxt);
      if (open) drawSunMoon(f);
      sky = drawTransition(f, this.tr, cur, this.nxt, { old: skyColours(this.w, cur), new: skyColours(this.w, this.nxt) }, this.snap, jolt);
      if (open) drawWeather(f, this.weather);
    } else {
      sky = skyColours(this.w, cur);
      if (cur.key !== '') this.steady(f, cur, seconds, dt);
    }
    // A bare sky is drawn once and rests: its sky goes out as it is.
    this.setSky(sky, cur.key === '');
  }

  private drawScene(slot: SceneSlot, seconds: number, dt: number): void {
    if (slot.key === '') {
      slot.G.clear();
      return;
    }
    slot.G.clear();
    slot.bg.draw(slot.G, seconds, this.clock, dt);
  }

  private steady(f: Frame, slot: SceneSlot, seconds: number, dt: number): void {
    this.drawScene(slot, seconds, dt);
    const open = outdoors(slot);
    const panels = slot.G.panel.length > 0;
    if (panels) drawPanels(f, slot);
    if (open || panels) drawSunMoon(f);
    drawGlows(f, slot);
    drawCells(f, slot, this.dreams.gl);
    drawBubbles(f, this.dreams, slot);
    if (!this.still) drawDreams(f, this.dreams, slot);
    if (open || panels) drawWeather(f, this.weather);
  }

  private setSky(colours: readonly Rgb[], force: boolean): void {
    const css = skyCss(colours);
    if (css === this.skyText) return;
    // Each rewrite repaints the page behind the text: while only the weights drift, a few a second do.
    if (!force && !this.tr && !this.still && this.clock - this.skyAt < SKY_DRIFT_MS) return;
    this.skyText = css;
    this.skyAt = this.clock;
    this.o.post({ type: 'sky', css });
  }
}
