// The styled text every part after the ANSI parser works on.

/** A palette colour (0-15 the theme's sixteen, 16-255 the xterm cube and greys) or a 0xRRGGBB value. */
export type AnsiColor = { kind: 'palette'; index: number } | { kind: 'rgb'; value: number };

export interface TextStyle {
  fg: AnsiColor | null;
  bg: AnsiColor | null;
  bold: boolean;
  dim: boolean;
  italic: boolean;
  underline: boolean;
  inverse: boolean;
}

/** A non-empty piece of text in one style; the text holds no control character but LF and TAB. */
export interface StyledRun {
  text: string;
  style: TextStyle;
}

export function defaultStyle(): TextStyle {
  return { fg: null, bg: null, bold: false, dim: false, italic: false, underline: false, inverse: false };
}

function copyColor(color: AnsiColor | null): AnsiColor | null {
  if (color === null) return null;
  return color.kind === 'palette' ? { kind: 'palette', index: color.index } : { kind: 'rgb', value: color.value };
}

export function copyStyle(style: TextStyle): TextStyle {
  return {
    fg: copyColor(style.fg),
    bg: copyColor(style.bg),
    bold: style.bold,
    dim: style.dim,
    italic: style.italic,
    underline: style.underline,
    inverse: style.inverse,
  };
}

/** The plain text of a list of runs. */
export function runsText(runs: readonly StyledRun[]): string {
  let text = '';
  for (const run of runs) text += run.text;
  return text;
}
