// A committed line as the log takes it. Game text sits in the line only as text nodes and links
// carry no address to follow, so the markup the log copies is the view's own, escaped.
import type { LoggedLine } from '../../core/logs/log-writer-api';
import { fillLine, lineText } from './line-pieces';

export function loggedLine(element: HTMLElement): LoggedLine {
  // Read only when the log takes the line: with logging off, nobody asks.
  return {
    get text() {
      return lineText(element);
    },
    markup: () => {
      fillLine(element);
      return element.outerHTML;
    },
  };
}
