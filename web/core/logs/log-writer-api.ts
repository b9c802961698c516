// What a tab needs of its log of committed lines.

export interface LogWriterApi {
  add(line: unknown): void;
  /** Settles when every append started so far has finished. */
  flush(): Promise<void>;
}
