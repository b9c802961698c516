// What a screen reader hears of a flood of text: the log stops being read line by line while
// lines pour in, and one short summary ("120 new lines") is spoken at most every few seconds;
// once the text is calm again the log itself is the live region again.

/** More lines than this within a second make a flood. */
export const FLOOD_LINES_PER_SECOND = 30;
/** At most one summary this often while a flood lasts. */
export const SUMMARY_EVERY_MS = 5000;
/** A flood is over once no line came for this long. */
export const CALM_AFTER_MS = 2000;

export const SUMMARY_LABEL = 'New text';

export function newLinesText(count: number): string {
  return count === 1 ? '1 new line' : `${count} new lines`;
}

export class FloodAnnouncer {
  readonly region: HTMLDivElement;
  private windowStart = -Infinity;
  private inWindow = 0;
  private flooding = false;
  private unsaid = 0;
  private saidAt = 0;
  private lastLine = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    doc: Document,
    private readonly log: HTMLElement,
    private readonly now: () => number,
  ) {
    this.region = doc.createElement('div');
    this.region.className = 'sr-only';
    this.region.setAttribute('role', 'status');
    this.region.setAttribute('aria-label', SUMMARY_LABEL);
  }

  /** A line went into the log. */
  line(): void {
    const now = this.now();
    this.lastLine = now;
    if (now - this.windowStart >= 1000) {
      this.windowStart = now;
      this.inWindow = 0;
    }
    this.inWindow += 1;
    if (!this.flooding) {
      if (this.inWindow <= FLOOD_LINES_PER_SECOND) return;
      this.flooding = true;
      this.log.setAttribute('aria-live', 'off');
      this.saidAt = now;
      this.unsaid = this.inWindow;
      this.wait(CALM_AFTER_MS);
      return;
    }
    this.unsaid += 1;
    if (now - this.saidAt >= SUMMARY_EVERY_MS) this.say(now);
  }

  dispose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private say(now: number): void {
    if (this.unsaid > 0) this.region.textContent = newLinesText(this.unsaid);
    this.unsaid = 0;
    this.saidAt = now;
  }

  private wait(ms: number): void {
    this.timer = setTimeout(() => this.check(), ms);
  }

  private check(): void {
    this.timer = null;
    const now = this.now();
    const quiet = now - this.lastLine;
    if (quiet < CALM_AFTER_MS) {
      if (now - this.saidAt >= SUMMARY_EVERY_MS) this.say(now);
      this.wait(CALM_AFTER_MS - quiet);
      return;
    }
    this.say(now);
    this.flooding = false;
    this.log.setAttribute('aria-live', 'polite');
  }
}
