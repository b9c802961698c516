// A chunk's lines kept as data while they are far from what shows (or, for a chunk written off
// the page, from the start): their text in one string and their times and styled pieces in one
// list of numbers. A flood's lines then leave nothing of their own behind (no element, no object
// a line). A line with nodes of its own (painted, linked, an echo, a system line, one still being
// decided) keeps its element instead. Elements and what a piece holds are opaque here.

/** Numbers kept for each line: where its text ends, where its pieces end, and its time. */
const LINE_NUMBERS = 3;

/** The lists of a sealed chunk, never added to: lines added later unpack the chunk first. */
const SEALED = Object.freeze([]) as never[];

export class KeptLines<Own> {
  /** The text of every line kept as data, one after another. */
  private text = '';
  /** Texts added since the text was last read or sealed, to be joined onto `text`. */
  private texts: string[] = [];
  /** While lines are added: `LINE_NUMBERS` for each line, and what the pieces hold (their style and where their text ends). */
  private lineNumbers: number[] = [];
  private pieces: number[] = [];
  /**
   * Once sealed, the same numbers in one list of their exact size, the pieces after the lines'.
   * Such a chunk of a long scrollback is then a few objects, not a list of each kind, each made
   * at a different moment of a flood and each keeping the engine's block it was made in.
   */
  private packed: Float64Array | null = null;
  /** The element of each line that keeps one, null for a line kept as data; null while none does. */
  private owns: (Own | null)[] | null = null;
  private lineCount = 0;
  private length = 0;

  /** Adds a line as data: its text, time, and its pieces from `from` on. */
  addData(text: string, time: number, pieces: readonly number[], from: number): void {
    this.unpack();
    this.texts.push(text);
    this.length += text.length;
    for (let i = from; i < pieces.length; i++) this.pieces.push(pieces[i]);
    this.push(time, null);
  }

  /** Adds a line that keeps its element. */
  addOwn(own: Own): void {
    this.unpack();
    this.push(0, own);
  }

  /** No more lines are expected: the texts are joined into one and the numbers packed. */
  seal(): void {
    this.join();
    this.texts = SEALED;
    this.pack();
  }

  get count(): number {
    return this.lineCount;
  }

  /** The line's element, or null for a line kept as data. */
  own(index: number): Own | null {
    return this.owns?.[index] ?? null;
  }

  /** The elements of the lines that keep one, in order. */
  *owned(): Generator<Own> {
    for (const own of this.owns ?? []) if (own !== null) yield own;
  }

  /** A data line's text. */
  textOf(index: number): string {
    this.join();
    return this.text.slice(this.textStart(index), this.number(index, 0));
  }

  lengthOf(index: number): number {
    return this.number(index, 0) - this.textStart(index);
  }

  timeOf(index: number): number {
    return this.number(index, 2);
  }

  /** Appends a data line's pieces to `into`. */
  copyPieces(index: number, into: { push(...items: number[]): number }): void {
    const source = this.packed ?? this.pieces;
    const base = this.packed ? this.lineCount * LINE_NUMBERS : 0;
    const end = this.number(index, 1);
    for (let i = index === 0 ? 0 : this.number(index - 1, 1); i < end; i++) into.push(source[base + i]);
  }

  /** Removes a line that keeps its element (a deferred line dropped); false when it is not here. */
  remove(own: Own): boolean {
    const index = this.owns?.indexOf(own) ?? -1;
    if (index === -1) return false;
    const wasPacked = this.packed !== null;
    this.unpack();
    // Such a line has no text or pieces here, so the ends around it stay as they are.
    this.lineNumbers.splice(index * LINE_NUMBERS, LINE_NUMBERS);
    this.owns!.splice(index, 1);
    this.lineCount--;
    if (wasPacked) this.pack();
    return true;
  }

  private push(time: number, own: Own | null): void {
    this.lineNumbers.push(this.length, this.pieces.length, time);
    if (own !== null) (this.owns ??= new Array<Own | null>(this.lineCount).fill(null)).push(own);
    else this.owns?.push(null);
    this.lineCount++;
  }

  /** Joins the texts added since the last read onto the rest: one string in place of one a line. */
  private join(): void {
    if (this.texts.length === 0) return;
    this.text += this.texts.join('');
    this.texts.length = 0;
  }

  private pack(): void {
    if (this.packed !== null) return;
    const packed = new Float64Array(this.lineNumbers.length + this.pieces.length);
    packed.set(this.lineNumbers);
    packed.set(this.pieces, this.lineNumbers.length);
    this.packed = packed;
    this.lineNumbers = SEALED;
    this.pieces = SEALED;
  }

  /** Lines are added or removed: the numbers go back to lists that can grow. */
  private unpack(): void {
    const packed = this.packed;
    if (packed === null) return;
    const split = this.lineCount * LINE_NUMBERS;
    this.texts = [];
    this.lineNumbers = Array.from(packed.subarray(0, split));
    this.pieces = Array.from(packed.subarray(split));
    this.packed = null;
  }

  /** One of the line's numbers: 0 where its text ends, 1 where its pieces end, 2 its time. */
  private number(index: number, which: number): number {
    const at = index * LINE_NUMBERS + which;
    return this.packed ? this.packed[at] : this.lineNumbers[at];
  }

  private textStart(index: number): number {
    return index === 0 ? 0 : this.number(index - 1, 0);
  }
}
