// One tab's game log: committed lines gathered for a moment and appended to the day's text file
// (and HTML file) in one host call each, every append of the writer after the previous one.
import { rejectionText } from '../host';
import { htmlLogHeader } from './log-header';
import { logFileNames } from './log-names';
import type { LoggedLine, LogWriterApi } from './log-writer-api';

/** Lines are written at most this long after the first line of a batch. */
export const LOG_FLUSH_MS = 500;

export const LOG_FAILED_TEXT = "Couldn't write the log";

export interface LogSettings {
  logging: boolean;
  htmlLogs: boolean;
}

/** `log_append` {file, text}. */
export type LogAppend = (file: string, text: string) => Promise<unknown>;

export interface LogWriterOptions {
  /** The tab's log name, read at each flush. */
  name: () => string;
  /** Read at every line. */
  settings: () => LogSettings;
  /** The host's append; null in the web client, which writes no logs. */
  append: LogAppend | null;
  clock: { now(): number; setTimeout(run: () => void, ms: number): unknown; clearTimeout(timer: unknown): void };
  /** A style variable's current value, for an HTML file's head. */
  themeValue: (name: string) => string;
  /** Tells the tab once, at the first failed append. */
  failed: (text: string) => void;
}

export class LogWriter implements LogWriterApi {
  private text: string[] = [];
  private html: string[] = [];
  private timer: unknown = null;
  /** HTML files that got their head from this writer. */
  private readonly headerWritten = new Set<string>();
  private chain: Promise<void> = Promise.resolve();
  private told = false;

  constructor(private readonly options: LogWriterOptions) {}

  add(line: LoggedLine): void {
    if (!this.options.append) return;
    const { logging, htmlLogs } = this.options.settings();
    if (!logging) return;
    // Each line's own string: the line ends are put in as the batch is joined.
    this.text.push(line.text);
    if (htmlLogs) this.html.push(line.markup());
    this.timer ??= this.options.clock.setTimeout(() => void this.flush(), LOG_FLUSH_MS);
  }

  /** Settles when every append started so far has finished. */
  flush(): Promise<void> {
    if (this.timer !== null) this.options.clock.clearTimeout(this.timer);
    this.timer = null;
    if (this.text.length === 0 && this.html.length === 0) return this.chain;
    const files = logFileNames(this.options.name(), new Date(this.options.clock.now()));
    if (this.text.length > 0) this.write(files.text, this.take('text', '\r\n'));
    if (this.html.length > 0) {
      let markup = this.take('html', '\n');
      if (!this.headerWritten.has(files.html)) {
        this.headerWritten.add(files.html);
        markup = htmlLogHeader(this.options.themeValue) + markup;
      }
      this.write(files.html, markup);
    }
    return this.chain;
  }

  /** The batch's lines, each followed by `end`. */
  private take(list: 'text' | 'html', end: string): string {
    const joined = this[list].join(end) + end;
    this[list] = [];
    return joined;
  }

  private write(file: string, text: string): void {
    const append = this.options.append!;
    this.chain = this.chain
      .then(() => append(file, text))
      .then(
        () => {},
        (error) => this.report(error),
      );
  }

  private report(error: unknown): void {
    console.error(LOG_FAILED_TEXT, error);
    if (this.told) return;
    this.told = true;
    this.options.failed(`${LOG_FAILED_TEXT}: ${rejectionText(error)}`);
  }
}
