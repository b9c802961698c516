// Hands lines to the tab in display order, holding everything behind a line still being decided.
import type { LineKind } from './types';

interface Entry {
  element: HTMLElement;
  kind: LineKind;
  ready: boolean;
  drop: boolean;
}

/** Delivered entries are compacted away once this many have gathered at the front. */
const COMPACT_AFTER = 1024;

export class CommitQueue {
  private entries: Entry[] = [];
  private head = 0;
  /**
   * A line held while nothing else waits, kept without an entry: most game lines are held and
   * decided at once, one after another, and a flood would make an entry for each.
   */
  private alone: HTMLElement | null = null;
  private aloneKind: LineKind = 'mud';

  constructor(private readonly deliver: (element: HTMLElement, kind: LineKind) => void) {}

  /** A line that is ready: delivered now unless earlier lines are still held. */
  commit(element: HTMLElement, kind: LineKind): void {
    this.spill();
    if (this.head === this.entries.length) this.deliver(element, kind);
    else this.entries.push({ element, kind, ready: true, drop: false });
  }

  /** Keeps a place for a line that is not decided yet; lines committed meanwhile wait behind it. */
  hold(element: HTMLElement, kind: LineKind): void {
    this.spill();
    if (this.head === this.entries.length) {
      this.alone = element;
      this.aloneKind = kind;
    } else {
      this.entries.push({ element, kind, ready: false, drop: false });
    }
  }

  /** Decides a held line and delivers every ready line at the front. */
  settle(element: HTMLElement, drop: boolean): void {
    if (element === this.alone) {
      this.alone = null;
      if (!drop) this.deliver(element, this.aloneKind);
      return;
    }
    for (let i = this.head; i < this.entries.length; i++) {
      const entry = this.entries[i];
      if (entry.element === element && !entry.ready) {
        entry.ready = true;
        entry.drop = drop;
        break;
      }
    }
    this.drain();
  }

  /** Another line comes after the one held alone: that one takes its entry at the front. */
  private spill(): void {
    if (this.alone === null) return;
    this.entries.push({ element: this.alone, kind: this.aloneKind, ready: false, drop: false });
    this.alone = null;
  }

  private drain(): void {
    while (this.head < this.entries.length && this.entries[this.head].ready) {
      const entry = this.entries[this.head++];
      if (!entry.drop) this.deliver(entry.element, entry.kind);
    }
    if (this.head === this.entries.length) {
      this.entries.length = 0;
      this.head = 0;
    } else if (this.head >= COMPACT_AFTER) {
      this.entries = this.entries.slice(this.head);
      this.head = 0;
    }
  }
}
