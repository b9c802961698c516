// The decoded sounds kept within a memory budget, least recently used first out.

interface Entry<T> {
  value: T;
  bytes: number;
}

export class DecodedCache<T> {
  /** Insertion order is the recency order, least recently used first. */
  private readonly entries = new Map<string, Entry<T>>();
  private held = 0;

  constructor(readonly budget: number) {}

  /** The bytes held by every entry. */
  get bytes(): number {
    return this.held;
  }

  get size(): number {
    return this.entries.size;
  }

  has(key: string): boolean {
    return this.entries.has(key);
  }

  /** A hit becomes the most recently used entry. */
  get(key: string): T | undefined {
    const entry = this.entries.get(key);
    if (!entry) return undefined;
    this.entries.delete(key);
    this.entries.set(key, entry);
    return entry.value;
  }

  /** Adds the newest entry, then drops the least recent ones until the budget holds; the newest always stays. */
  insert(key: string, value: T, bytes: number): void {
    this.remove(key);
    this.entries.set(key, { value, bytes });
    this.held += bytes;
    for (const oldKey of this.entries.keys()) {
      if (this.held <= this.budget || oldKey === key) break;
      this.remove(oldKey);
    }
  }

  /** Keys from least to most recently used. */
  keys(): string[] {
    return [...this.entries.keys()];
  }

  private remove(key: string): void {
    const entry = this.entries.get(key);
    if (!entry) return;
    this.entries.delete(key);
    this.held -= entry.bytes;
  }
}
