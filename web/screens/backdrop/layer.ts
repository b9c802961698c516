// The zone backdrop on the page: its element behind the output's text, the caption, the scene
// choice and the page's signals (size, visibility, focus), handed to the painter as messages.
import type { BackdropRoom, BackgroundLayerApi, BackgroundLayerOptions } from '../../core/screens/backdrop-types';
import { CAPTION_DELAYS, SAME_SCENE_CAPTION_DELAY, type ChangeKind } from './change';
import { Caption } from './caption';
import { sceneForRoom } from './choose';
import { canUseWorker, pagePainter, workerPainter, type FontSource, type PainterLink } from './painter-link';
import type { PainterMessage, PainterReport } from './protocol';

export interface LayerFonts {
  fonts: readonly FontSource[];
}

export class BackgroundLayer implements BackgroundLayerApi {
  readonly el: HTMLDivElement;
  readonly cv: HTMLCanvasElement;
  readonly caption: Caption;
  room: BackdropRoom | null = null;
  /** The key of the scene shown or coming in; empty for a bare sky. */
  private shownKey = '';
  private running: ChangeKind | null = null;
  private changeStart = 0;
  private sized = false;
  /** Transitions begun, for tests that check a move played none. */
  private changes = 0;
  private readonly link: PainterLink;
  private readonly observer: ResizeObserver;
  private readonly onVisibility = () => this.send({ type: 'visible', visible: document.visibilityState !== 'hidden' });
  private readonly onFocus = () => this.send({ type: 'focus', focused: true });
  private readonly onBlur = () => this.send({ type: 'focus', focused: false });

  constructor(
    readonly host: HTMLElement,
    readonly opts: BackgroundLayerOptions,
    fonts: readonly FontSource[] = [],
  ) {
    const doc = host.ownerDocument;
    this.el = doc.createElement('div');
    this.el.className = 'qm-backdrop';
    Object.assign(this.el.style, { position: 'absolute', inset: '0', overflow: 'hidden', pointerEvents: 'none' });
    this.cv = doc.createElement('canvas');
    Object.assign(this.cv.style, { position: 'absolute', top: '0', bottom: '0', right: '0', height: '100%' });
    this.caption = new Caption(doc.createElement('div'), opts.still);
    this.el.append(this.cv, this.caption.el);
    const report = (r: PainterReport) => this.report(r);
    this.link = !opts.still && canUseWorker() ? workerPainter(this.cv, fonts, report) : pagePainter(this.cv, opts.still, report);
    // Only a layer that has its painter joins the output: one that cannot draw leaves nothing behind.
    host.appendChild(this.el);
    this.send({ type: 'font', font: opts.font() });
    this.send({ type: 'focus', focused: doc.hasFocus() });
    this.onVisibility();
    this.observer = new ResizeObserver(() => this.resize());
    this.observer.observe(host);
    doc.addEventListener('visibilitychange', this.onVisibility);
    doc.defaultView?.addEventListener('focus', this.onFocus);
    doc.defaultView?.addEventListener('blur', this.onBlur);
    this.resize();
  }

  private send(message: PainterMessage): void {
    this.link.send(message);
  }

  private resize(): void {
    const width = this.host.clientWidth;
    const height = this.host.clientHeight;
    this.sized = width > 0 && height > 0;
    this.send({ type: 'size', width, height, ratio: this.host.ownerDocument.defaultView?.devicePixelRatio ?? 1 });
  }

  private report(r: PainterReport): void {
    const data = this.el.dataset;
    switch (r.type) {
      case 'sky':
        this.el.style.background = r.css;
        break;
      case 'fit':
        this.cv.style.left = `${r.left}px`;
        break;
      case 'change':
        this.running = r.kind;
        this.changeStart = performance.now();
        this.changes += 1;
        data.changes = String(this.changes);
        data.change = r.kind;
        data.length = String(r.length);
        data.transition = 'running';
        delete data.took;
        break;
      case 'done':
        this.running = null;
        data.transition = '';
        data.took = String(Math.round(performance.now() - this.changeStart));
        break;
      case 'failed':
        data.failed = r.message;
        break;
    }
  }

  sky(hour: number, sun: string, sky: string, snow: boolean): void {
    this.send({ type: 'sky', hour, sun, sky, snow });
  }

  dream(type: string, strength: number): void {
    this.send({ type: 'dream', dream: type, strength });
  }

  roomIn(room: BackdropRoom): void {
    if (!this.sized) this.resize();
    const previous = this.room;
    this.room = room;
    const choice = sceneForRoom(room, previous);
    const flags = { out: room.out, water: room.water, deep: room.deep };
    this.send({ type: 'font', font: this.opts.font() });
    const same = choice.key === this.shownKey && choice.change !== 'death' && choice.change !== 'login';
    this.el.dataset.scene = choice.key;
    this.send({ type: 'room', key: choice.key, ctor: choice.ctor, mask: choice.mask, change: choice.change, flags });
    if (same) {
      this.caption.name(choice.title, this.running ? CAPTION_DELAYS[this.running] : SAME_SCENE_CAPTION_DELAY);
      return;
    }
    this.shownKey = choice.key;
    const instant = this.opts.still || !this.sized;
    this.caption.name(choice.title, instant ? 0 : CAPTION_DELAYS[choice.change], choice.change === 'death');
  }

  quit(): void {
    this.send({ type: 'quit' });
    this.shownKey = '';
    this.room = null;
    this.el.dataset.scene = '';
    this.caption.clear();
  }

  destroy(): void {
    this.link.close();
    this.observer.disconnect();
    this.host.ownerDocument.removeEventListener('visibilitychange', this.onVisibility);
    this.host.ownerDocument.defaultView?.removeEventListener('focus', this.onFocus);
    this.host.ownerDocument.defaultView?.removeEventListener('blur', this.onBlur);
    this.caption.cancel();
    this.el.remove();
  }
}
