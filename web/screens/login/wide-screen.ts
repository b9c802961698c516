// The 80-column screen: the banner's fixed rows over its theme.
import type { ColourLetter, ScreenRows } from '../../core/screens/login-screen-types';
import { type BannerParts, BannerScreen, type Grid } from './banner-screen';
import { EFFECTS } from './effects/index';
import { type Reveal, wideSchedule } from './schedule';
import { LUCENT_WIRE_LAMPS, type ScreenName, type ScreenTheme, WIDE_THEMES } from './themes';

const STARS = 260;
const WIRE_FIRST = 2;
const WIRE_LAST = 77;
/** Where the built wire's stars sit between its lanterns. */
export const WIRE_STAR_EVERY = 6;

/** A 76-column wire with a lantern hanging at each of the given columns, as rows 0 to 4. */
export function wideWireRows(lamps: readonly number[] = LUCENT_WIRE_LAMPS): Grid {
  const rows: Grid = Array.from({ length: 5 }, () => Array.from({ length: WIRE_LAST + 1 }, (): [string, ColourLetter] => [' ', 'x']));
  for (let col = WIRE_FIRST; col <= WIRE_LAST; col++) rows[0][col] = col % WIRE_STAR_EVERY === 2 ? ['+', 'W'] : ['-', 'D'];
  for (const col of lamps) {
    rows[0][col] = ['.', 'D'];
    rows[1][col] = ['|', 'D'];
    rows[2].splice(col - 1, 3, ['/', 'w'], ['^', 'w'], ['\\', 'w']);
    rows[3].splice(col - 1, 3, ['[', 'w'], ['*', 'Y'], [']', 'w']);
    rows[4].splice(col - 1, 3, ['\\', 'D'], ['_', 'D'], ['/', 'D']);
  }
  return rows;
}

export class WideScreen extends BannerScreen {
  protected readonly promptGap = 18;

  constructor(parts: BannerParts, name: ScreenName, screen: ScreenRows) {
    const theme = WIDE_THEMES[name] as ScreenTheme;
    super(
      parts,
      name,
      theme.builtWire ? { ...screen, rows: [...wideWireRows(), ...screen.rows.slice(5)] } : screen,
      theme,
      false,
      STARS,
      EFFECTS[name],
    );
  }

  protected reveal(): Reveal {
    return wideSchedule({ rows: this.rows, kinds: [...this.kinds] });
  }

  get promptAt(): number {
    return this.reveal().promptAt;
  }
}
