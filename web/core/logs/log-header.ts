// The head of an HTML log: the theme's colours as they stand and the rules that give the logged
// lines the look they had in the output view.
import { ANSI_CLASS_CSS } from '../text/style-css';

/** The style variables a logged line's classes and inline colours refer to, in the head's order. */
export const LOG_THEME_VARIABLES: readonly string[] = [
  ...Array.from({ length: 16 }, (_, n) => `--ansi-${n}`),
  '--fg',
  '--fg-bright',
  '--bg',
  '--echo',
  '--accent',
];

// Spaces are kept inside the lines only: kept in the body too, the line feed after each line would
// show as a blank line between every two.
const LOG_RULES =
  'body{background:var(--bg);color:var(--fg);font:14px/1.4 Consolas,"Cascadia Mono",monospace;margin:16px}' +
  '.line{min-height:1.4em;white-space:pre-wrap}' +
  '.echo{color:var(--echo)}' +
  '.from{margin-left:.4em;font-family:system-ui,sans-serif;font-size:.8em;opacity:.8}' +
  '.system{color:var(--accent);font-family:system-ui,sans-serif;font-size:.85em}';

/** A value kept inside its style element: "<" is written as a CSS escape, so no "</style>" can end it. */
function styleValue(value: string): string {
  return value.trim().replace(/</g, '\\3c ');
}

/** The head written before a file's first HTML lines; `themeValue` reads a variable's current value. */
export function htmlLogHeader(themeValue: (name: string) => string): string {
  const root = LOG_THEME_VARIABLES.map((name) => `${name}:${styleValue(themeValue(name))}`).join(';');
  return `<!doctype html><meta charset="utf-8"><style>:root{${root}}${LOG_RULES}${ANSI_CLASS_CSS}</style>\n`;
}
