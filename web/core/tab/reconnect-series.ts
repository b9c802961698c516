// A tab's series of automatic reconnect attempts after a drop: the growing delays, the one
// reconnect line re-texted in place at each step (the plan, each attempt, giving up), and giving
// up after the window. The seconds counting down show in the header, which is not announced.
import type { Clock, TimerHandle } from '../clock';
import { countdownText, GAVE_UP_TEXT, reconnectingNowText, retryDelay, RETRY_WINDOW_S, STOPPED_TEXT } from './reconnect';
import type { TabOutputView } from './tab-output';

/** What the series needs of its tab. */
export interface SeriesHost {
  readonly output: Pick<TabOutputView, 'system' | 'retext'> | null;
  /** The tab's shown time of the planned attempt. */
  reconnectAt: number | null;
  /** Starts an attempt. */
  attempt(): void;
}

export class ReconnectSeries {
  /** Attempts made in this series. */
  retry = 0;
  /** Time of the drop that began the series, or 0. */
  droppedAt = 0;
  /** The connection in progress was started by the series. */
  attempting = false;
  private timer: TimerHandle = null;
  private first: TimerHandle = null;
  private line: unknown = null;

  constructor(
    private readonly host: SeriesHost,
    private readonly clock: Clock,
    private readonly random: () => number,
  ) {}

  /** A connect by the user, not by the series, forgets the reconnect line. */
  begin(attempting: boolean): void {
    this.cancel();
    this.attempting = attempting;
    if (!attempting) this.line = null;
  }

  /** Plans the next attempt, or gives up once it would start past the window. */
  schedule(): void {
    const now = this.clock.now();
    if (this.droppedAt === 0) this.droppedAt = now;
    const delay = retryDelay(this.retry, this.random());
    if ((now - this.droppedAt) / 1000 + delay > RETRY_WINDOW_S) {
      const line = this.line;
      this.end();
      this.soon(() => {
        this.line = line;
        this.text(GAVE_UP_TEXT);
        this.line = null;
      });
      return;
    }
    this.retry += 1;
    const at = Math.round(now + delay * 1000);
    this.host.reconnectAt = at;
    this.soon(() => this.text(countdownText(at - this.clock.now(), this.retry)));
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      this.now();
    }, delay * 1000);
  }

  /**
   * An attempt came through: from now on the connection's own lines show, and a drop gets a new
   * reconnect line under them. The count and the time of the first drop stay until the
   * connection lasts, so a game that accepts and closes at once keeps the growing delays.
   */
  connected(): void {
    this.attempting = false;
    this.line = null;
  }

  /** The next drop starts a new series of attempts, with a new reconnect line. */
  end(): void {
    this.retry = 0;
    this.attempting = false;
    this.line = null;
    this.droppedAt = 0;
  }

  now(): void {
    this.cancel();
    this.text(reconnectingNowText(this.retry));
    this.host.attempt();
  }

  /** The user stopped the planned attempt. */
  stop(): void {
    if (this.host.reconnectAt === null) return;
    this.cancel();
    this.text(STOPPED_TEXT);
    this.line = null;
  }

  cancel(): void {
    this.clock.clearTimeout(this.timer);
    this.clock.clearTimeout(this.first);
    this.timer = this.first = null;
    this.host.reconnectAt = null;
  }

  /** After a 0 ms pause, so the line follows the connection's own "Disconnected" line. */
  private soon(step: () => void): void {
    this.first = this.clock.setTimeout(() => {
      this.first = null;
      step();
    }, 0);
  }

  /** The one reconnect line, re-texted in place while it still shows; else a new system line. */
  private text(text: string): void {
    const output = this.host.output;
    if (!output) return;
    if (this.line === null || !output.retext(this.line, text)) this.line = output.system(text);
  }
}
