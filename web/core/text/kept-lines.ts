// A chunk's lines kept as data while they are far from what shows (or, for a chunk written off
// the page, from the start): their text in one string and their times and styled pieces in flat
// lists of numbers. A flood's lines then leave nothing of their own behind (no element, no object
// a line). A line with nodes of its own (painted, linked, an echo, a system line, one still being
// decided) keeps its element instead. Elements and what a piece holds are opaque here.

export class KeptLines<Own> {
  /** The text of every line kept as data, one after another. */
  private text = '';
  private readonly texts: string[] = [];
  /** For each line: where its text ends in `text`, and where its pieces end in `pieces`. */
  private readonly textEnds: number[] = [];
  private readonly pieceEnds: number[] = [];
  private readonly times: number[] = [];
  /** What each line's pieces hold, one after another (their style and where their text ends). */
  private readonly pieces: number[] = [];
  /** The element of each line that keeps one; null for a line kept as data. */
  private readonly owns: (Own | null)[] = [];
  private length = 0;

  /** Adds a line as data: its text, time, and its pieces from `from` on. */
  addData(text: string, time: number, pieces: readonly number[], from: number): void {
    this.texts.push(text);
    this.length += text.length;
    for (let i = from; i < pieces.length; i++) this.pieces.push(pieces[i]);
    this.push(time, null);
  }

  /** Adds a line that keeps its element. */
  addOwn(own: Own): void {
    this.push(0, own);
  }

  /** Joins the texts added since the last call onto the rest: one string in place of one a line. */
  seal(): void {
    if (this.texts.length === 0) return;
    this.text += this.texts.join('');
    this.texts.length = 0;
  }

  get count(): number {
    return this.owns.length;
  }

  /** The line's element, or null for a line kept as data. */
  own(index: number): Own | null {
    return this.owns[index];
  }

  /** The elements of the lines that keep one, in order. */
  *owned(): Generator<Own> {
    for (const own of this.owns) if (own !== null) yield own;
  }

  /** A data line's text. */
  textOf(index: number): string {
    return this.text.slice(this.textStart(index), this.textEnds[index]);
  }

  lengthOf(index: number): number {
    return this.textEnds[index] - this.textStart(index);
  }

  timeOf(index: number): number {
    return this.times[index];
  }

  /** Appends a data line's pieces to `into`. */
  copyPieces(index: number, into: { push(...items: number[]): number }): void {
    for (let i = index === 0 ? 0 : this.pieceEnds[index - 1]; i < this.pieceEnds[index]; i++) into.push(this.pieces[i]);
  }

  /** Removes a line that keeps its element (a deferred line dropped); false when it is not here. */
  remove(own: Own): boolean {
    const index = this.owns.indexOf(own);
    if (index === -1) return false;
    // Such a line has no text or pieces here, so the ends around it stay as they are.
    for (const list of [this.textEnds, this.pieceEnds, this.times, this.owns]) list.splice(index, 1);
    return true;
  }

  private push(time: number, own: Own | null): void {
    this.textEnds.push(this.length);
    this.pieceEnds.push(this.pieces.length);
    this.times.push(time);
    this.owns.push(own);
  }

  private textStart(index: number): number {
    return index === 0 ? 0 : this.textEnds[index - 1];
  }
}
