// What a tab needs of its log of committed lines.

/** A committed line as the log takes it: its text, and its markup, read only for an HTML log. */
export interface LoggedLine {
  text: string;
  markup(): string;
}

export interface LogWriterApi {
  add(line: LoggedLine): void;
  /** Settles when every append started so far has finished. */
  flush(): Promise<void>;
}

/** A log that keeps nothing, for tabs made where no log is wanted (tests, benchmarks). */
export const NO_LOG_WRITER: LogWriterApi = { add() {}, flush: async () => {} };
