// The styled text every part after the ANSI parser works on.

/**
 * A palette colour (0-15 the theme's sixteen, 16-255 the xterm cube and greys) or a 0xRRGGBB value.
 * Colours are values that styles share and nobody changes; the palette's are frozen.
 */
export type AnsiColor = Readonly<{ kind: 'palette'; index: number } | { kind: 'rgb'; value: number }>;

const PALETTE: readonly AnsiColor[] = Array.from({ length: 256 }, (_, index) => Object.freeze({ kind: 'palette', index }));

/** Palette colour `index` (0..255), shared and frozen. */
export function paletteColor(index: number): AnsiColor {
  return PALETTE[index];
}

export function rgbColor(value: number): AnsiColor {
  return { kind: 'rgb', value };
}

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

export function resetStyle(style: TextStyle): void {
  style.fg = style.bg = null;
  style.bold = style.dim = style.italic = style.underline = style.inverse = false;
}

/** The plain text of a list of runs. */
export function runsText(runs: readonly StyledRun[]): string {
  let text = '';
  for (const run of runs) text += run.text;
  return text;
}
