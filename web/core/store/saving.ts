// When and how the store writes its documents: the store document SAVE_DELAY_MS after the first of
// a burst of changes, the history HISTORY_SAVE_DELAY_MS after its first change, one write after
// another, and one warning per run of failed store writes.
import type { StoreDocuments } from './documents';
import type { Clock, TimerHandle } from '../clock';
import type { HistoryData, StoreData } from './store-data';

export const SAVE_DELAY_MS = 300;
export const HISTORY_SAVE_DELAY_MS = 5000;

export const SAVE_FAILED_TEXT = "Your settings couldn't be saved (storage is full?). Changes may not be kept after you close Quillmere.";

type TimerName = 'saveTimer' | 'historyTimer';

export class DocumentSaver {
  private saveTimer: TimerHandle | null = null;
  private historyTimer: TimerHandle | null = null;
  /** Set by a failed store write that was reported; cleared by the next one that works. */
  saveWarned = false;
  /** Two writes of one document must never overlap. */
  private writes: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly clock: Clock,
    private readonly documents: StoreDocuments,
    private readonly document: () => StoreData,
    private readonly warn: (text: string) => void,
  ) {}

  /** A later call joins the pending save: a burst is written once, after its first change. */
  save(): void {
    this.schedule('saveTimer', SAVE_DELAY_MS, () => this.saveNow());
  }

  saveHistory(): void {
    this.schedule('historyTimer', HISTORY_SAVE_DELAY_MS, () => this.saveHistoryNow());
  }

  /** The store document, then the history, which cancels a pending history save. */
  saveNow(): Promise<void> {
    this.clear('saveTimer');
    return this.serial(async () => {
      // No copy is needed: the backends serialise what they are given before they return.
      const document = this.document();
      const saved = await this.documents.saveStoreData(document);
      this.clear('historyTimer');
      await this.documents.writeHistoryData(document.history);
      if (saved) {
        this.saveWarned = false;
      } else if (!this.saveWarned) {
        this.saveWarned = true;
        this.warn(SAVE_FAILED_TEXT);
      }
    });
  }

  saveHistoryNow(history?: HistoryData): Promise<boolean> {
    this.clear('historyTimer');
    return this.serial(() => this.documents.writeHistoryData(history ?? this.document().history));
  }

  private serial<T>(job: () => Promise<T>): Promise<T> {
    const next = this.writes.then(job);
    this.writes = next.catch(() => {});
    return next;
  }

  /** Starts the timer unless it is pending already. */
  private schedule(timer: TimerName, ms: number, write: () => Promise<unknown>): void {
    if (this[timer] !== null) return;
    this[timer] = this.clock.setTimeout(() => {
      this[timer] = null;
      void write();
    }, ms);
  }

  private clear(timer: TimerName): void {
    if (this[timer] === null) return;
    this.clock.clearTimeout(this[timer]);
    this[timer] = null;
  }
}
