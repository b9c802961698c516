// The "Live ↓" button that shows, while the user reads older text, what has arrived since.
import { readableOnTheme } from '../../core/text/colors';
import { onlyEcho } from './line-markup';

/** Newest lines copied into the preview. */
export const TAIL_PREVIEW_LINES = 6;
const TAIL_TITLE = 'Back to the newest text';
const TAIL_LABEL = 'Live ↓';

export class Tail {
  readonly button: HTMLButtonElement;
  private readonly preview: HTMLDivElement;
  shown = false;

  constructor(doc: Document, onClick: () => void) {
    this.button = doc.createElement('button');
    this.button.type = 'button';
    this.button.className = 'tail';
    this.button.title = TAIL_TITLE;
    this.button.setAttribute('aria-label', TAIL_TITLE);
    this.button.hidden = true;
    const label = doc.createElement('span');
    label.className = 'tail-label';
    label.textContent = TAIL_LABEL;
    this.preview = doc.createElement('div');
    this.preview.className = 'tail-preview';
    this.button.append(this.preview, label);
    this.button.addEventListener('click', onClick);
  }

  /** Shows copies of `lines` (oldest first); echoes left out of the copies when they are hidden. */
  show(lines: readonly Element[], hideEcho: boolean): void {
    const copies = lines.map((line) => {
      const copy = line.cloneNode(true) as Element;
      if (hideEcho) for (const echo of copy.querySelectorAll('.echo')) echo.remove();
      return copy;
    });
    this.preview.replaceChildren(...copies);
    this.button.hidden = false;
    this.shown = true;
  }

  hide(): void {
    if (!this.shown) return;
    this.button.hidden = true;
    this.preview.replaceChildren();
    this.shown = false;
  }

  refreshColors(): void {
    for (const span of this.preview.querySelectorAll<HTMLElement>('[data-fg]'))
      span.style.color = readableOnTheme(span.getAttribute('data-fg')!);
  }
}

/** Whether a line shows as something in the preview. */
function previewable(line: Element, hideEcho: boolean): boolean {
  const classes = line.classList;
  if (!classes.contains('line') || classes.contains('pending') || classes.contains('before-stage')) return false;
  if (hideEcho && onlyEcho(line)) return false;
  return true;
}

/** The newest previewable lines of the lines container, oldest first; the open line only with content. */
export function newestLines(lines: HTMLElement, open: Element | null, hideEcho: boolean): Element[] {
  const found: Element[] = [];
  for (let chunk = lines.lastElementChild; chunk && found.length < TAIL_PREVIEW_LINES; chunk = chunk.previousElementSibling) {
    for (let line = chunk.lastElementChild; line && found.length < TAIL_PREVIEW_LINES; line = line.previousElementSibling) {
      if (line === open && !line.firstChild) continue;
      if (previewable(line, hideEcho)) found.push(line);
    }
  }
  return found.reverse();
}
