// Keeping the newest text in view: at most one scroll per animation frame, and whether the
// pane is at its bottom known from scroll events, never read while lines are written.

/** The pane counts as at the bottom while less than this is left below what shows. */
export const BOTTOM_SLACK_PX = 4;
const SCROLL_BACK_KEYS = new Set(['PageUp', 'ArrowUp', 'Home']);

export class BottomFollower {
  private atBottom = true;
  private pending = false;
  private dragging = false;

  /**
   * `moved` hears where the pane now is whenever the user (or find) moved it; `requestFrame` asks
   * the view for an animation frame, at which it calls `frame`.
   */
  constructor(
    private readonly pane: HTMLElement,
    private readonly shown: () => boolean,
    private readonly moved: (atBottom: boolean) => void,
    private readonly requestFrame: () => void,
    signal: AbortSignal,
  ) {
    const win = pane.ownerDocument.defaultView!;
    pane.addEventListener('scroll', () => this.scrolled(), { passive: true, signal });
    pane.addEventListener('wheel', (event) => event.deltaY < 0 && this.release(), { passive: true, signal });
    pane.addEventListener('touchmove', () => this.release(), { passive: true, signal });
    pane.addEventListener('keydown', (event) => SCROLL_BACK_KEYS.has(event.key) && this.release(), { signal });
    pane.addEventListener(
      'pointerdown',
      (event) => {
        // A press on the pane itself is on its scroll bar: hold still while it is dragged.
        if (event.target !== pane) return;
        this.dragging = true;
        this.release();
      },
      { signal },
    );
    const dropped = () => {
      if (!this.dragging) return;
      this.dragging = false;
      this.settle();
    };
    win.addEventListener('pointerup', dropped, { signal });
    win.addEventListener('pointercancel', dropped, { signal });
  }

  /** Whether a change now keeps the newest text in view. */
  get sticking(): boolean {
    return this.pending || this.atBottom;
  }

  /** One scroll to the very bottom at the view's next frame, however many changes ask. */
  scrollSoon(): void {
    if (this.pending) return;
    this.pending = true;
    this.requestFrame();
  }

  /** The view's frame: the scroll asked for, or one because text went in while following. */
  frame(grew: boolean): void {
    if (!this.pending && !(grew && this.atBottom)) return;
    this.pending = false;
    if (this.shown()) this.pane.scrollTop = this.pane.scrollHeight;
  }

  scrollNow(): void {
    this.pane.scrollTop = this.pane.scrollHeight;
    this.atBottom = true;
  }

  /** The user is scrolling back: stop following before the scroll itself arrives. */
  release(): void {
    this.cancel();
    this.atBottom = false;
  }

  cancel(): void {
    this.pending = false;
  }

  /** Takes the pane's position as it now is. */
  settle(): void {
    const pane = this.pane;
    this.atBottom = pane.scrollHeight - pane.scrollTop - pane.clientHeight < BOTTOM_SLACK_PX;
    this.moved(this.atBottom);
  }

  private scrolled(): void {
    // Our own scroll is still to come: growth since the last one says nothing about the user.
    if (this.pending || this.dragging || !this.shown()) return;
    this.settle();
  }
}
