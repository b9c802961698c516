// Arrived work done in order, a few milliseconds per task: a flood of game text then never holds
// the page's thread long enough to stop its frames, scrolling or typing.

/** Time one task spends on queued work before it yields. */
export const SLICE_MS = 4;
/**
 * A task after a long stretch of other work (a heavy frame) may take as long as that stretch, up to
 * this: the page's time is then shared about evenly between arrived text and drawing it.
 */
export const MAX_SLICE_MS = 12;
/** Done entries kept at the queue's front before it is compacted. */
const COMPACT_AT = 1024;

/** Time, and a task soon after this one for the next slice. */
export interface SliceClock {
  now(): number;
  later(run: () => void): void;
}

/** The page's window, as far as a task of its own needs it. */
interface TaskWindow {
  window: unknown;
  postMessage(message: unknown, targetOrigin: string): void;
  addEventListener(type: 'message', listener: (event: { data: unknown }) => void): void;
}

const TICK = 'qm-slice-tick';

/**
 * A fresh task: unlike a timer, a chain of them is never clamped to 4 ms. In a page it is a
 * message to the window itself, as WebKit carries a message port's messages through another
 * process (about 0.26 ms a hop when idle, far more while the page is busy, against 0.02 ms).
 */
function nextTask(): (run: () => void) => void {
  const waiting: (() => void)[] = [];
  const take = () => waiting.shift()?.();
  let tick: () => void;
  const page = globalThis as unknown as Partial<TaskWindow>;
  if (page.window === globalThis && page.postMessage && page.addEventListener) {
    const self = page as TaskWindow;
    // A tick from elsewhere can only run work already queued a little early.
    self.addEventListener('message', (event) => event.data === TICK && take());
    tick = () => self.postMessage(TICK, '*');
  } else if (typeof MessageChannel !== 'undefined') {
    const channel = new MessageChannel();
    channel.port1.onmessage = take;
    tick = () => channel.port2.postMessage(null);
  } else {
    return (run) => void setTimeout(run, 0);
  }
  return (run) => {
    waiting.push(run);
    tick();
  };
}

let taskLater: ((run: () => void) => void) | null = null;

/** The page's own clock and tasks. */
export const taskClock: SliceClock = {
  now: () => performance.now(),
  later: (run) => (taskLater ??= nextTask())(run),
};

export class SliceQueue {
  private jobs: (() => void)[] = [];
  private next = 0;
  /** Where the running job's follow-ups go: right after it, in the order they were made. */
  private followAt = 0;
  private running = false;
  private scheduled = false;
  /** When the last slice ended with work left, or null when the queue went idle after it. */
  private lastEnd: number | null = null;

  constructor(
    private readonly clock: SliceClock = taskClock,
    private readonly budget = SLICE_MS,
    private readonly maxBudget = MAX_SLICE_MS,
  ) {}

  /** Jobs waiting. */
  get length(): number {
    return this.jobs.length - this.next;
  }

  /** Queues a job after every one before it; the work starts in a task of its own. */
  add(job: () => void): void {
    this.jobs.push(job);
    if (!this.running && !this.scheduled) this.schedule();
  }

  /**
   * Splits the running job's work: `job` runs right after it (after its earlier follow-ups),
   * ahead of everything queued later, maybe in a later slice. Outside a job it runs at once.
   */
  follow(job: () => void): void {
    if (!this.running) {
      job();
      return;
    }
    this.jobs.splice(this.followAt++, 0, job);
  }

  /** Settles once every job queued before it has run. */
  settled(): Promise<void> {
    return new Promise((done) => this.add(done));
  }

  private run(): void {
    this.scheduled = false;
    this.running = true;
    const start = this.clock.now();
    const elsewhere = this.lastEnd === null ? 0 : start - this.lastEnd;
    const budget = Math.min(this.maxBudget, Math.max(this.budget, elsewhere));
    try {
      // At least one job a slice, so a slow clock cannot stall the queue.
      do {
        const job = this.jobs[this.next];
        this.jobs[this.next++] = undefined as unknown as () => void;
        this.followAt = this.next;
        try {
          job();
        } catch (error) {
          console.error('queued work failed', error);
        }
      } while (this.next < this.jobs.length && this.clock.now() - start < budget);
    } finally {
      this.lastEnd = this.next < this.jobs.length ? this.clock.now() : null;
      this.running = false;
      this.compact();
    }
    if (this.length > 0) this.schedule();
  }

  private schedule(): void {
    this.scheduled = true;
    this.clock.later(() => this.run());
  }

  private compact(): void {
    if (this.next === this.jobs.length) {
      this.jobs = [];
      this.next = 0;
    } else if (this.next >= COMPACT_AT && this.next * 2 >= this.jobs.length) {
      this.jobs = this.jobs.slice(this.next);
      this.next = 0;
    }
  }
}

/** The page's one queue for arrived game data, so every link's messages keep one order. */
export const arrivals = new SliceQueue();
