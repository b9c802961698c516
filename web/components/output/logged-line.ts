// A committed line as the log takes it. Game text sits in the line only as text nodes and links
// carry no address to follow, so the markup the log copies is the view's own, escaped.
import type { LoggedLine } from '../../core/logs/log-writer-api';
import { fillLine, lineText } from './line-pieces';

/** Read only when the log takes the line: with logging off, nobody asks. One small object a line. */
class ViewLine implements LoggedLine {
  constructor(private readonly element: HTMLElement) {}

  get text(): string {
    return lineText(this.element);
  }

  markup(): string {
    fillLine(this.element);
    return this.element.outerHTML;
  }
}

export function loggedLine(element: HTMLElement): LoggedLine {
  return new ViewLine(element);
}
