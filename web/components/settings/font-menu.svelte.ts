// The font menu of Settings › Appearance: its choice and the other-font field are the dialog's own
// state; what they accept becomes the appearance's font.
import { SHIPPED_FONTS } from '../../core/appearance/fonts';
import { normalizeFontName } from '../../core/settings/normalize';
import { DEFAULT_FONT } from '../../core/settings/settings';

/** The menu value of "Another font…": a colon is never part of an accepted font name. */
export const OTHER_FONT = 'other:';

export class FontMenu {
  /** Installed fonts, the client's own left out. */
  readonly installed: readonly string[];
  choice = $state('');
  other = $state('');

  constructor(font: string, installed: readonly string[]) {
    this.installed = installed.filter((name) => !(SHIPPED_FONTS as readonly string[]).includes(name));
    const listed = (SHIPPED_FONTS as readonly string[]).includes(font) || this.installed.includes(font);
    this.choice = listed ? font : OTHER_FONT;
    this.other = listed ? '' : font;
  }

  /** A choice from the menu: the font to use, or null to keep the current one. */
  pick(value: string): string | null {
    this.choice = value;
    return value === OTHER_FONT ? normalizeFontName(this.other) : value;
  }

  /** Typing in the other-font field: the font to use, or null while the text is no font name. */
  type(text: string): string | null {
    this.other = text;
    return normalizeFontName(text);
  }

  reset(): void {
    this.choice = DEFAULT_FONT;
    this.other = '';
  }
}
