// The run-time style variables of an appearance: the theme's roles, the accent pair, fonts, and
// the sixteen game colours kept readable against the theme's background.
import { MIN_CONTRAST, readableColor, relativeLuminance } from '../text/colors';
import type { AppearanceSettings } from '../settings/settings';
import { fontStack } from './fonts';
import { paletteById } from './palettes';
import { THEME_ROLE_VARIABLES, themeById, type Theme } from './themes';

/** Black only has to stay faintly visible on the background. */
export const BLACK_MIN_CONTRAST = 1.8;
/** Above this luminance a custom accent takes near-black text. */
const LIGHT_ACCENT_LUMINANCE = 0.18;
const TEXT_ON_LIGHT = '#14110a';
const TEXT_ON_DARK = '#ffffff';

const SHADOW = { dark: 'rgb(0 0 0 / 0.45)', light: 'rgb(40 35 25 / 0.18)' };
const BACKDROP = { dark: 'rgb(5 6 8 / 0.6)', light: 'rgb(60 55 45 / 0.25)' };

/** A focus ring must stand out this much from every surface it is drawn on. */
export const FOCUS_MIN_CONTRAST = 3;

/** The focus ring's colour: the accent, moved towards the text colour until it stands out on each surface. */
export function focusRingColour(theme: Theme, accent: string): string {
  const { bg, surface, raised, fgBright } = theme.colors;
  return [bg, surface, raised].reduce((colour, under) => readableColor(colour, under, fgBright, FOCUS_MIN_CONTRAST), accent);
}

/** The text colour on a custom accent ("#" and six hex digits). */
export function accentTextColour(colour: string): string {
  return relativeLuminance(colour) > LIGHT_ACCENT_LUMINANCE ? TEXT_ON_LIGHT : TEXT_ON_DARK;
}

/** The sixteen game colours of a palette on a theme: its dark or light set, made readable. */
export function ansiColours(theme: Theme, paletteId: string): string[] {
  const palette = paletteById(paletteId);
  const colours = theme.dark ? palette.dark : palette.light;
  const { bg, fg } = theme.colors;
  return colours.map((colour, i) => readableColor(colour, bg, fg, i === 0 ? BLACK_MIN_CONTRAST : MIN_CONTRAST));
}

export function themeVariables(appearance: AppearanceSettings): Record<string, string> {
  const theme = themeById(appearance.theme);
  const variables: Record<string, string> = {};
  for (const [role, name] of THEME_ROLE_VARIABLES) variables[name] = theme.colors[role];
  if (appearance.accent) {
    variables['--accent'] = appearance.accent;
    variables['--on-accent'] = accentTextColour(appearance.accent);
  }
  variables['--focus'] = focusRingColour(theme, variables['--accent']);
  const look = theme.dark ? 'dark' : 'light';
  variables['--shadow'] = SHADOW[look];
  variables['--backdrop'] = BACKDROP[look];
  variables['--font-mono'] = fontStack(appearance.font);
  variables['--font-size'] = `${appearance.fontSize}px`;
  variables['--line-height'] = String(appearance.lineHeight);
  ansiColours(theme, appearance.palette).forEach((colour, i) => (variables[`--ansi-${i}`] = colour));
  return variables;
}
