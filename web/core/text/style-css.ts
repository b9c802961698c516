// What one span of game text carries: class names for the theme's sixteen colours, inline
// colours for the rest, explicit foregrounds kept readable against the theme.
import { readableOnTheme, rgbText, xtermColor } from './colors';
import type { AnsiColor, TextStyle } from './styles';

const THEME_COLORS = 16;
const LOW_COLORS = 8;

function rule(selector: string, declaration: string): string {
  return `.${selector}{${declaration}}`;
}

/** The span classes' style sheet; HTML logs carry the same text in their head. */
export const ANSI_CLASS_CSS: string =
  Array.from(
    { length: THEME_COLORS },
    (_, n) => rule(`nf${n}`, `color:var(--ansi-${n})`) + rule(`nb${n}`, `background:var(--ansi-${n})`),
  ).join('') + '.nfb{color:var(--fg-bright)}.ndm{opacity:.65}.nit{font-style:italic}.nul{text-decoration:underline}';

/** Bold shows a low palette colour as its bright form. */
function liftedIndex(index: number, bold: boolean): number {
  return bold && index < LOW_COLORS ? index + LOW_COLORS : index;
}

function paletteSlot(color: AnsiColor, bold: boolean): number | null {
  if (color.kind !== 'palette') return null;
  const index = liftedIndex(color.index, bold);
  return index < THEME_COLORS ? index : null;
}

/** The unadjusted colour text of an explicit (rgb or 16..255) colour, or null for a theme slot. */
function explicitColor(color: AnsiColor, bold: boolean): string | null {
  if (color.kind === 'rgb') return rgbText(color.value);
  const index = liftedIndex(color.index, bold);
  return index < THEME_COLORS ? null : xtermColor(index);
}

function spanColor(color: AnsiColor, bold: boolean, adjust: boolean): string {
  const explicit = explicitColor(color, bold);
  if (explicit === null) return `var(--ansi-${paletteSlot(color, bold)})`;
  return adjust ? readableOnTheme(explicit) : explicit;
}

export function styleToCss(style: TextStyle): { cls: string; css: string } {
  if (style.inverse) return { cls: '', css: inverseCss(style) };
  const classes: string[] = [];
  const declarations: string[] = [];
  if (style.fg) {
    const slot = paletteSlot(style.fg, style.bold);
    if (slot !== null) classes.push(`nf${slot}`);
    else declarations.push('color:' + spanColor(style.fg, style.bold, style.bg === null));
  } else if (style.bold) {
    classes.push('nfb');
  }
  if (style.bg) {
    const slot = paletteSlot(style.bg, false);
    if (slot !== null) classes.push(`nb${slot}`);
    else declarations.push('background:' + spanColor(style.bg, false, false));
  }
  if (style.dim) classes.push('ndm');
  if (style.italic) classes.push('nit');
  if (style.underline) classes.push('nul');
  return { cls: classes.join(' '), css: declarations.join(';') };
}

/** Inverse swaps the two colours; none is adjusted and no class is used. */
function inverseCss(style: TextStyle): string {
  const fg = style.fg ? spanColor(style.fg, style.bold, false) : style.bold ? 'var(--fg-bright)' : null;
  const bg = style.bg ? spanColor(style.bg, false, false) : null;
  const declarations = [`color:${bg ?? 'var(--bg)'}`, `background:${fg ?? 'var(--fg)'}`];
  if (style.dim) declarations.push('opacity:.65');
  if (style.italic) declarations.push('font-style:italic');
  if (style.underline) declarations.push('text-decoration:underline');
  return declarations.join(';');
}

/** The foreground `styleToCss` adjusts, unadjusted, so a span can be adjusted again for another theme. */
export function explicitForeground(style: TextStyle): string | null {
  if (!style.fg || style.bg || style.inverse) return null;
  return explicitColor(style.fg, style.bold);
}
