// Writes an appearance to the page: the style variables on the root, its colour scheme, the body's
// background, the theme colours that readable-colour repair works against, and the fonts it needs.
import { isShippedFont } from '../../core/appearance/fonts';
import { themeById } from '../../core/appearance/themes';
import { themeVariables } from '../../core/appearance/variables';
import type { AppearanceSettings } from '../../core/settings/settings';
import { DEFAULT_FONT } from '../../core/settings/settings';
import { setThemeColors } from '../../core/text/colors';
import { registerFont } from './register-font';

/** True when the theme's background or text colour changed, so explicit colours need adjusting again. */
export function applyAppearance(appearance: AppearanceSettings, doc: Document = document): boolean {
  const root = doc.documentElement;
  for (const [name, value] of Object.entries(themeVariables(appearance))) root.style.setProperty(name, value);
  const theme = themeById(appearance.theme);
  root.style.colorScheme = theme.dark ? 'dark' : 'light';
  const changed = setThemeColors(theme.colors.bg, theme.colors.fg);
  doc.body.style.background = 'var(--bg)';
  registerFont(DEFAULT_FONT, doc);
  if (isShippedFont(appearance.font)) registerFont(appearance.font, doc);
  return changed;
}
