// The span classes of the sixteen theme colours, once per document, as a constructed style sheet.
import { ANSI_CLASS_CSS } from '../../core/text/style-css';

const installed = new WeakSet<Document>();

export function installAnsiClasses(doc: Document): void {
  const win = doc.defaultView;
  if (installed.has(doc) || !win || typeof win.CSSStyleSheet !== 'function' || !doc.adoptedStyleSheets) return;
  const sheet = new win.CSSStyleSheet();
  sheet.replaceSync(ANSI_CLASS_CSS);
  doc.adoptedStyleSheets = [...doc.adoptedStyleSheets, sheet];
  installed.add(doc);
}
