// The animation frames the view draws at, with the clock the frames are timed by.

export interface Frames {
  request(callback: () => void): number;
  cancel(id: number): void;
  /** Milliseconds on the frames' own clock. */
  now(): number;
  /** Calls back once `ms` have passed, with no frame asked for meanwhile; answers how to call it off. */
  after(ms: number, callback: () => void): () => void;
}

export function windowFrames(win: Window): Frames {
  return {
    request: (callback) => win.requestAnimationFrame(() => callback()),
    cancel: (id) => win.cancelAnimationFrame(id),
    now: () => win.performance.now(),
    after: (ms, callback) => {
      const timer = win.setTimeout(callback, ms);
      return () => win.clearTimeout(timer);
    },
  };
}
