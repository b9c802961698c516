// How many sounds may start within any second, over all tabs.
import { MAX_PLAYS_PER_SECOND } from './sound-limits';

const WINDOW_MS = 1000;

export class PlayLimit {
  /** Start times of the sounds allowed within the last second, oldest first. */
  private readonly plays: number[] = [];

  constructor(private readonly limit = MAX_PLAYS_PER_SECOND) {}

  /** Every true answer counts one start at `now` (milliseconds). */
  allow(now: number): boolean {
    while (this.plays.length > 0 && now - this.plays[0] >= WINDOW_MS) this.plays.shift();
    if (this.plays.length >= this.limit) return false;
    this.plays.push(now);
    return true;
  }
}
