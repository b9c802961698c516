// The reconnect schedule's numbers and texts, and the game's refusal lines after which a tab
// does not reconnect by itself.

/** Delay bases of the first, second and every later attempt. */
export const RETRY_DELAYS_S = [5, 15, 60] as const;
/** No attempt starts later than this after the drop that began the series. */
export const RETRY_WINDOW_S = 600;
/** Each delay is its base times a factor drawn uniformly from [0.7, 1.3). */
export const RETRY_FACTOR_MIN = 0.7;
export const RETRY_FACTOR_SPAN = 0.6;
/** A refusal line this close before the drop means the game closed the link on purpose. */
export const KICK_WINDOW_MS = 5000;

export const GAVE_UP_TEXT = 'Gave up reconnecting after 10 minutes. Press Enter to try again.';
export const STOPPED_TEXT = 'Reconnecting stopped. Press Enter to connect.';
export const KICKED_TEXT = "The MUD closed the connection on purpose, so Quillmere won't reconnect by itself.";

/** The delay in seconds of the attempt after `retry` earlier ones; `random` is uniform in [0, 1). */
export function retryDelay(retry: number, random: number): number {
  return RETRY_DELAYS_S[Math.min(retry, RETRY_DELAYS_S.length - 1)] * (RETRY_FACTOR_MIN + random * RETRY_FACTOR_SPAN);
}

/** Whole seconds left of a wait, never below 0. */
export function secondsLeft(msLeft: number): number {
  return Math.max(0, Math.ceil(msLeft / 1000));
}

export function countdownText(msLeft: number, attempt: number): string {
  const seconds = secondsLeft(msLeft);
  return `Reconnecting in ${seconds} ${seconds === 1 ? 'second' : 'seconds'}… (attempt ${attempt})`;
}

export function reconnectingNowText(attempt: number): string {
  return `Reconnecting now… (attempt ${attempt})`;
}

/** The refusal lines' beginnings, tried at a line's first character. */
const REFUSAL_START =
  /Your site has been banned|You are denied access[.!]|Too many connections from your address\.|Too many wrong passwords from your address\.|You took too long to log in\.|Your link has been taken over\./y;

/** Longer than any refusal line's start: a partial line past this can no longer begin one. */
const REFUSAL_TAIL_LIMIT = 256;

/** The first characters of the refusals: most lines are passed over by their first character. */
const REFUSAL_FIRST = new Set(REFUSAL_START.source.split('|').map((start) => start.charCodeAt(0)));

/** Whether a refusal begins at `at`, the first character of a line. */
function refusesAt(text: string, at: number): boolean {
  if (!REFUSAL_FIRST.has(text.charCodeAt(at))) return false;
  REFUSAL_START.lastIndex = at;
  return REFUSAL_START.test(text);
}

/**
 * Finds refusal lines in received text read by read. The unfinished last line of a read is kept
 * and tested with the next one, so a refusal split across two reads is still seen, and a read
 * that starts in the middle of a line does not count as a line start. Only line starts are tried:
 * a pattern over the whole of every read cost a flood more than the rest of this tab's watching.
 */
export class RefusalWatch {
  /** The unfinished line so far; null once it is too long to begin a refusal. */
  private tail: string | null = '';
  /** When the read that began the unfinished line arrived. */
  private tailAt = 0;

  /**
   * The arrival time of the read in which the last refusal line in the text began, or null when
   * there is none. A refusal seen again as its line goes on keeps the time it began.
   */
  read(text: string, at: number): number | null {
    const tail = this.tail;
    let found: number | null = null;
    // The unfinished line goes on in this read: tried with its start and what follows it, joined
    // only when its first character may begin a refusal (a joined string is flattened to be read).
    if (tail === '') {
      if (refusesAt(text, 0)) found = at;
    } else if (tail !== null && REFUSAL_FIRST.has(tail.charCodeAt(0)) && refusesAt(tail + text.slice(0, REFUSAL_TAIL_LIMIT), 0)) {
      found = this.tailAt;
    }
    for (let feed = text.indexOf('\n'); feed !== -1; feed = text.indexOf('\n', feed + 1)) if (refusesAt(text, feed + 1)) found = at;
    const lastFeed = text.lastIndexOf('\n');
    let rest: string | null;
    if (lastFeed !== -1) {
      this.tailAt = at;
      rest = text.slice(lastFeed + 1);
    } else {
      if (tail === '') this.tailAt = at;
      rest = tail === null ? null : tail + text;
    }
    this.tail = rest !== null && rest.length <= REFUSAL_TAIL_LIMIT ? rest : null;
    return found;
  }

  reset(): void {
    this.tail = '';
  }
}
