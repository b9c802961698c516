// What the echoes, prints and errors of one request may add to the tab's output: one line is cut
// at the length of one part of a game line, and all of them together at a number of lines and
// characters, so that no single request can freeze the page that shows them.
import type { EchoSegment } from '../../core/text/echo-segment';

/** A line is cut at the length the output view gives one part of a game line. */
export const OUTPUT_LINE_CHARS = 16_384;
/** The lines and characters one request may add in all. */
export const OUTPUT_LINES = 2000;
export const OUTPUT_CHARS = 100_000;

export const LINE_CUT_TEXT = `printed a line longer than ${OUTPUT_LINE_CHARS.toLocaleString('en')} characters, so it was cut short`;
export const TOTAL_CUT_TEXT = `printed more than ${OUTPUT_LINES.toLocaleString('en')} lines or ${OUTPUT_CHARS.toLocaleString('en')} characters at once, so the rest was cut`;

const isHighSurrogate = (code: number): boolean => code >= 0xd800 && code <= 0xdbff;

/** The first `n` units of `text`, one less when that would split a surrogate pair. */
function head(text: string, n: number): string {
  return n > 0 && isHighSurrogate(text.charCodeAt(n - 1)) ? text.slice(0, n - 1) : text.slice(0, n);
}

export class OutputBudget {
  private lines = 0;
  private chars = 0;
  private lineLength = 0;
  private full = false;
  /** What was cut since the last `reset`: part of a line, or everything past the totals. */
  cut: 'line' | 'total' | null = null;

  /** The text of the one line saying what was cut, or null. */
  get cutText(): string | null {
    return this.cut === 'total' ? TOTAL_CUT_TEXT : this.cut === 'line' ? LINE_CUT_TEXT : null;
  }

  reset(): void {
    this.lines = 0;
    this.chars = 0;
    this.lineLength = 0;
    this.full = false;
    this.cut = null;
  }

  /** An echo's segments as far as they fit, or null when none of it does. */
  segments(segments: readonly EchoSegment[]): EchoSegment[] | null {
    if (!this.startLine()) return null;
    const kept: EchoSegment[] = [];
    for (const segment of segments) {
      const text = this.add(segment.text);
      if (text !== '' || segment.text === '') kept.push(text === segment.text ? segment : { ...segment, text });
      if (this.full) break;
    }
    return kept;
  }

  /** A text as far as it fits, or null when none of it does. */
  text(text: string): string | null {
    return this.startLine() ? this.add(text) : null;
  }

  private startLine(): boolean {
    if (!this.full && this.lines >= OUTPUT_LINES) this.stop();
    if (this.full) return false;
    this.lines += 1;
    this.lineLength = 0;
    return true;
  }

  private stop(): void {
    this.full = true;
    this.cut = 'total';
  }

  /** Walks the text's lines without splitting it whole: a million line breaks stop at the limit. */
  private add(text: string): string {
    let kept = '';
    for (let at = 0; ;) {
      const end = text.indexOf('\n', at);
      kept += this.piece(end < 0 ? text.slice(at) : text.slice(at, end));
      if (end < 0 || this.full || !this.startLine()) return kept;
      kept += '\n';
      at = end + 1;
    }
  }

  private piece(piece: string): string {
    const lineRoom = OUTPUT_LINE_CHARS - this.lineLength;
    const totalRoom = OUTPUT_CHARS - this.chars;
    let kept = piece;
    if (piece.length > totalRoom && totalRoom <= lineRoom) {
      kept = head(piece, totalRoom);
      this.stop();
    } else if (piece.length > lineRoom) {
      kept = head(piece, lineRoom);
      if (this.cut === null) this.cut = 'line';
    }
    this.lineLength += kept.length;
    this.chars += kept.length;
    return kept;
  }
}
