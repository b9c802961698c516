// Copy on select: a selection made in the pane is on the clipboard when the button is released.

/** How long the "Copied" notice shows; it fades out during the last 30%. */
export const COPIED_NOTICE_MS = 1200;
const COPIED_FADE: Keyframe[] = [{ opacity: 1 }, { opacity: 1, offset: 0.7 }, { opacity: 0 }];
const COPIED_TEXT = 'Copied';
const NO_BREAK_SPACE = /\u00a0/g;

/** The selection's text when it begins inside `pane` and is not blank; no-break spaces become spaces. */
export function selectedText(selection: Selection | null, pane: HTMLElement): string | null {
  if (!selection || selection.rangeCount === 0) return null;
  if (!pane.contains(selection.getRangeAt(0).startContainer)) return null;
  const text = selection.toString().replace(NO_BREAK_SPACE, ' ');
  return text.trim() ? text : null;
}

export function hasSelection(selection: Selection | null): boolean {
  return !!selection && !selection.isCollapsed && selection.toString() !== '';
}

export class CopiedNotice {
  readonly element: HTMLDivElement;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(doc: Document) {
    this.element = doc.createElement('div');
    this.element.className = 'copied';
    this.element.setAttribute('role', 'status');
    this.element.textContent = COPIED_TEXT;
    this.element.hidden = true;
  }

  show(): void {
    clearTimeout(this.timer);
    this.element.hidden = false;
    this.element.getAnimations?.().forEach((animation) => animation.cancel());
    this.element.animate?.(COPIED_FADE, COPIED_NOTICE_MS);
    this.timer = setTimeout(() => (this.element.hidden = true), COPIED_NOTICE_MS);
  }

  dispose(): void {
    clearTimeout(this.timer);
  }
}
