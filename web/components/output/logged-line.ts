// A committed line as the log takes it. Game text sits in the line only as text nodes and links
// carry no address to follow, so the markup the log copies is the view's own, escaped.
import type { LoggedLine } from '../../core/logs/log-writer-api';

export function loggedLine(element: HTMLElement): LoggedLine {
  return { text: element.textContent ?? '', markup: () => element.outerHTML };
}
