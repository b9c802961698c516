// Columns and rows of the pane in the output font, for the game's window-size reports.
import type { TerminalMeasure } from './types';

/** "M" characters measured for the character width. */
export const MEASURE_CHARS = 50;
/** Used when nothing can be measured (a hidden pane, a font not drawn yet). */
export const FALLBACK_CHAR_PX = 8;
export const FALLBACK_LINE_PX = 20;
export const MIN_COLS = 20;
export const MIN_ROWS = 5;

/** The measure, with the line height in px that it counted rows by. */
export function measurePane(pane: HTMLElement, lines: HTMLElement): TerminalMeasure & { linePx: number } {
  const probe = pane.ownerDocument.createElement('span');
  probe.className = 'measure';
  probe.textContent = 'M'.repeat(MEASURE_CHARS);
  lines.appendChild(probe);
  const charW = probe.getBoundingClientRect().width / MEASURE_CHARS || FALLBACK_CHAR_PX;
  probe.remove();
  const style = pane.ownerDocument.defaultView!.getComputedStyle(pane);
  const lineHeight = parseFloat(style.lineHeight) || FALLBACK_LINE_PX;
  const width = pane.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const height = pane.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  return {
    cols: Math.max(MIN_COLS, Math.floor(width / charW)),
    rows: Math.max(MIN_ROWS, Math.floor(height / lineHeight)),
    charW,
    linePx: lineHeight,
  };
}
