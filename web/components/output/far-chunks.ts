// While a flood is followed at the bottom, chunks well above the newest are not drawn at all:
// otherwise the browser works out again, frame after frame, which of them scrolled out of view.
// Once the flood is over, or the user looks back, every chunk may be drawn again.

/** The newest chunks that stay drawable; together they outgrow any pane. */
export const NEAR_CHUNKS = 3;

export class FarChunks {
  private any = false;

  constructor(private readonly lines: HTMLElement) {}

  /** Marks the sealed chunks above the newest few, back to the first one already marked. */
  mark(): void {
    let near = 0;
    for (let chunk = this.lines.lastElementChild; chunk; chunk = chunk.previousElementSibling) {
      if (near < NEAR_CHUNKS) {
        near++;
        continue;
      }
      if (chunk.classList.contains('far')) break;
      // A chunk that is not sealed holds a login screen, which keeps drawing.
      if (!chunk.classList.contains('sealed')) continue;
      chunk.classList.add('far');
      this.any = true;
    }
  }

  clear(): void {
    if (!this.any) return;
    for (const chunk of this.lines.querySelectorAll('.far')) chunk.classList.remove('far');
    this.any = false;
  }
}
