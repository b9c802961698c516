// Keeping the newest text in view: at most one scroll per animation frame, and whether the
// pane is at its bottom known from scroll events, never read while lines are written.

/** The pane counts as at the bottom while less than this is left below what shows. */
export const BOTTOM_SLACK_PX = 4;
const SCROLL_BACK_KEYS = new Set(['PageUp', 'ArrowUp', 'Home']);

/** The first line showing at the top of the pane, and how far above the top it starts. */
interface Anchor {
  line: HTMLElement;
  above: number;
}

/** An element's top in the pane's content, whichever ancestor its offsets are measured from. */
function topIn(pane: HTMLElement, element: HTMLElement): number {
  let top = 0;
  for (let at: HTMLElement | null = element; at && at !== pane; at = at.offsetParent as HTMLElement | null) top += at.offsetTop;
  return top;
}

/** The last child starting at or above `top` (children in order). */
function childAt(pane: HTMLElement, parent: Element, top: number): HTMLElement | null {
  const children = parent.children;
  let low = 0;
  let high = children.length - 1;
  let found: HTMLElement | null = null;
  while (low <= high) {
    const mid = (low + high) >> 1;
    const child = children[mid] as HTMLElement;
    if (topIn(pane, child) <= top) {
      found = child;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return found;
}

export class BottomFollower {
  private atBottom = true;
  private pending = false;
  private dragging = false;
  /** Where the user was reading, kept across a resize or zoom. */
  private anchor: Anchor | null = null;
  private width = -1;
  private height = -1;
  /** Where following last left the pane's top; -1 while scrolled back. */
  private followedTop = -1;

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
    const observer = new win.ResizeObserver(() => this.resized());
    observer.observe(pane);
    signal.addEventListener('abort', () => observer.disconnect());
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
    if (!this.shown()) return;
    this.toBottom();
    // At the bottom from now on, not from its scroll event: the reply to an echo may come first.
    this.atBottom = true;
  }

  scrollNow(): void {
    this.toBottom();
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
    this.followedTop = this.atBottom ? pane.scrollTop : -1;
    this.anchor = this.atBottom ? null : this.topLine();
    this.moved(this.atBottom);
  }

  /**
   * The pane changed size (a window resize, a zoom): at the bottom it stays there; scrolled back,
   * the line at the top stays where it was.
   */
  resized(): void {
    const pane = this.pane;
    if (pane.clientWidth === this.width && pane.clientHeight === this.height) return;
    this.width = pane.clientWidth;
    this.height = pane.clientHeight;
    if (!this.shown()) return;
    if (this.atBottom || this.pending) {
      this.toBottom();
      return;
    }
    const anchor = this.anchor;
    if (anchor?.line.isConnected) pane.scrollTop = topIn(pane, anchor.line) + anchor.above;
  }

  private toBottom(): void {
    this.pane.scrollTop = this.pane.scrollHeight;
    this.followedTop = this.pane.scrollTop;
  }

  private topLine(): Anchor | null {
    const top = this.pane.scrollTop;
    const lines = this.pane.firstElementChild;
    const chunk = lines && childAt(this.pane, lines, top);
    const line = chunk && childAt(this.pane, chunk, top);
    return line ? { line, above: top - topIn(this.pane, line) } : null;
  }

  private scrolled(): void {
    // Our own scroll is still to come: growth since the last one says nothing about the user.
    if (this.pending || this.dragging || !this.shown()) return;
    // A scroll that comes with a new size is the resize's, not the user's.
    if (this.pane.clientWidth !== this.width || this.pane.clientHeight !== this.height) {
      if (this.width >= 0) {
        this.resized();
        return;
      }
      this.width = this.pane.clientWidth;
      this.height = this.pane.clientHeight;
    }
    // Following, and the view has not moved up: text under it grew after the last scroll (a chunk
    // drawn at its real height, lines wrapped anew), which is no reason to stop following.
    if (this.atBottom && this.followedTop >= 0 && this.pane.scrollTop >= this.followedTop) {
      this.toBottom();
      return;
    }
    this.settle();
  }
}
