// The time of the line under the pointer, at the view's right edge; never part of the lines.

const TIME_FORMAT: Intl.DateTimeFormatOptions = { hour: '2-digit', minute: '2-digit', second: '2-digit' };

export class HoverStamp {
  readonly element: HTMLDivElement;
  private x = 0;
  private y = 0;
  private frame = 0;

  constructor(
    doc: Document,
    private readonly wrap: HTMLElement,
    private readonly pane: HTMLElement,
  ) {
    this.element = doc.createElement('div');
    this.element.className = 'stamp';
    this.element.setAttribute('aria-hidden', 'true');
    this.element.hidden = true;
  }

  /** Follows the pointer at most once per animation frame. */
  track(event: PointerEvent): void {
    this.x = event.clientX;
    this.y = event.clientY;
    if (this.frame) return;
    const win = this.wrap.ownerDocument.defaultView!;
    this.frame = win.requestAnimationFrame(() => {
      this.frame = 0;
      this.place();
    });
  }

  hide(): void {
    const win = this.wrap.ownerDocument.defaultView;
    if (this.frame) win?.cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.element.hidden = true;
  }

  private place(): void {
    const under = this.wrap.ownerDocument.elementFromPoint(this.x, this.y);
    const line = under && this.pane.contains(under) ? under.closest<HTMLElement>('[data-t]') : null;
    const time = Number(line?.getAttribute('data-t'));
    if (!line || !Number.isFinite(time)) {
      this.element.hidden = true;
      return;
    }
    this.element.textContent = new Date(time).toLocaleTimeString(undefined, TIME_FORMAT);
    this.element.style.top = `${line.getBoundingClientRect().top - this.wrap.getBoundingClientRect().top}px`;
    this.element.hidden = false;
  }
}
