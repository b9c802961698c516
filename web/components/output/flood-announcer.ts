// What a screen reader hears of a flood of text: the log stops being read line by line while
// more pours in than speech can say, and one short summary ("120 new lines") is spoken at most
// every few seconds; once the text is calm again the log itself is the live region again.
// Speech gets through a few dozen characters a second, so a steady ten lines a second is already
// a flood, though a room described in full at once is not.

/** More lines than this within a second make a flood. */
export const FLOOD_LINES_PER_SECOND = 30;
/** About what fast speech says in a second (some 500 words a minute). */
export const SPOKEN_CHARS_PER_SECOND = 50;
/** More text than this waiting to be said (half a minute of speech) makes a flood. */
export const UNSPOKEN_CHARS_MAX = 1500;
/** At most one summary this often while a flood lasts. */
export const SUMMARY_EVERY_MS = 5000;
/** A flood is over once, for this long, no more came than speech says in that time. */
export const CALM_AFTER_MS = 2000;

export const SUMMARY_LABEL = 'New text';

export function newLinesText(count: number): string {
  return count === 1 ? '1 new line' : `${count} new lines`;
}

export class FloodAnnouncer {
  readonly region: HTMLDivElement;
  private windowStart = -Infinity;
  private inWindow = 0;
  /** Characters the reader has not had time to say yet, as of `unspokenAt`. */
  private unspoken = 0;
  private unspokenAt = 0;
  private flooding = false;
  private unsaid = 0;
  private saidAt = 0;
  /** What came since the last calm check while flooding. */
  private sinceCheckLines = 0;
  private sinceCheckChars = 0;
  private checkedAt = 0;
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

  /** A line went into the log; its characters come through `text`. */
  line(): void {
    const now = this.now();
    if (now - this.windowStart >= 1000) {
      this.windowStart = now;
      this.inWindow = 0;
    }
    this.inWindow += 1;
    if (this.flooding) {
      this.unsaid += 1;
      this.sinceCheckLines += 1;
      if (now - this.saidAt >= SUMMARY_EVERY_MS) this.say(now);
      return;
    }
    if (this.inWindow > FLOOD_LINES_PER_SECOND) this.startFlood(now);
  }

  /** More characters went into the newest line. */
  text(chars: number): void {
    const now = this.now();
    if (this.flooding) this.sinceCheckChars += chars;
    else if (this.heard(chars, now)) this.startFlood(now);
  }

  dispose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Adds text to what waits to be said; true when that is more than speech can catch up with. */
  private heard(chars: number, now: number): boolean {
    const said = ((now - this.unspokenAt) / 1000) * SPOKEN_CHARS_PER_SECOND;
    this.unspoken = Math.max(0, this.unspoken - said) + chars;
    this.unspokenAt = now;
    return this.unspoken > UNSPOKEN_CHARS_MAX;
  }

  private startFlood(now: number): void {
    this.flooding = true;
    this.log.setAttribute('aria-live', 'off');
    this.saidAt = now;
    this.unsaid = this.inWindow;
    this.sinceCheckLines = 0;
    this.sinceCheckChars = 0;
    this.checkedAt = now;
    this.wait(CALM_AFTER_MS);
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
    const seconds = (now - this.checkedAt) / 1000;
    const calm = this.sinceCheckLines <= FLOOD_LINES_PER_SECOND * seconds && this.sinceCheckChars <= SPOKEN_CHARS_PER_SECOND * seconds;
    this.sinceCheckLines = 0;
    this.sinceCheckChars = 0;
    this.checkedAt = now;
    if (!calm) {
      if (now - this.saidAt >= SUMMARY_EVERY_MS) this.say(now);
      this.wait(CALM_AFTER_MS);
      return;
    }
    this.say(now);
    this.flooding = false;
    this.unspoken = 0;
    this.unspokenAt = now;
    this.log.setAttribute('aria-live', 'polite');
  }
}
