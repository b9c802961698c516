// One interval per running automation timer of a tab.
import { MAX_TIMER_SECONDS, MIN_TIMER_SECONDS, type TimerItem } from '../automation/items';
import type { Clock, TimerHandle } from '../clock';

interface Running {
  ms: number;
  handle: TimerHandle;
}

export function timerPeriodMs(seconds: number): number {
  return Math.min(MAX_TIMER_SECONDS, Math.max(MIN_TIMER_SECONDS, seconds)) * 1000;
}

export class AutomationTimers {
  private readonly running = new Map<string, Running>();

  /** `fire` gets the timer's id: the timer is looked up again then, as it may have gone. */
  constructor(
    private readonly clock: Clock,
    private readonly fire: (timerId: string) => void,
  ) {}

  /**
   * Runs one interval per timer (the first of an id). A running timer whose id and period are
   * unchanged keeps running, so an edit elsewhere does not push every timer's next firing back.
   */
  run(timers: readonly TimerItem[]): void {
    const wanted = new Map<string, number>();
    for (const timer of timers) if (!wanted.has(timer.id)) wanted.set(timer.id, timerPeriodMs(timer.seconds));
    for (const [id, running] of this.running) {
      if (wanted.get(id) === running.ms) continue;
      this.clock.clearInterval(running.handle);
      this.running.delete(id);
    }
    for (const [id, ms] of wanted) {
      if (!this.running.has(id)) this.running.set(id, { ms, handle: this.clock.setInterval(() => this.fire(id), ms) });
    }
  }

  stop(): void {
    this.run([]);
  }
}
