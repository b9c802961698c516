// Themes, fonts and zoom applied to the page, as the store calls them.
import type { AppearanceSettings } from '../settings/settings';

export interface AppearanceApi {
  /** Writes the style variables; true when the theme's background or text colour changed. */
  applyAppearance(appearance: AppearanceSettings): boolean;
  /** Zooms the web view (desktop app); failures only reach the console. */
  applyZoom(zoom: number): Promise<void>;
  /** The theme's dark flag; an unknown theme counts as dark. */
  isDarkTheme(themeId: string): boolean;
}

/** Applies nothing: for tests and benchmarks that run without a page to draw on. */
export const NO_APPEARANCE: AppearanceApi = {
  applyAppearance: () => false,
  applyZoom: async () => {},
  isDarkTheme: () => true,
};
