// What a tab offers the host of its output view. The tab keeps the view it is lent and
// writes into it; the host reports the view's size and passes the view's questions on.
import type { OutputView } from './OutputView';
import type { LoggedLine } from '../../core/logs/log-writer-api';
import type { LineVerdict } from '../../core/tab/tab-output';

export interface ViewTab {
  /** Width in px of one character of the output font. */
  charW: number;
  /** The view is mounted: the tab keeps it for its whole life. */
  attach(view: OutputView): void;
  connect(): unknown;
  /** Columns and rows the view shows, for the game's window-size reports. */
  setSize(cols: number, rows: number): void;
  /** The zone backdrop's setting or the theme changed. */
  refreshBackground(): void;
  onLine(element: HTMLElement, text: string): LineVerdict;
  onCommit(line: LoggedLine): void;
}
