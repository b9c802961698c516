// The 40-column screen: the banner's rows as recognised, over its theme.
import type { ScreenRows } from '../../core/screens/login-screen-types';
import { type BannerParts, BannerScreen } from './banner-screen';
import { EFFECTS } from './effects/index';
import { type Reveal, typingSchedule } from './schedule';
import { NARROW_THEMES, type ScreenName } from './themes';

const STARS = 200;

export class NarrowScreen extends BannerScreen {
  protected readonly promptGap = 12;

  constructor(parts: BannerParts, name: ScreenName, screen: ScreenRows) {
    super(parts, name, screen, NARROW_THEMES[name], true, STARS, EFFECTS[name]);
  }

  protected reveal(): Reveal {
    return typingSchedule(this.name, { rows: this.rows, kinds: [...this.kinds] });
  }

  get promptAt(): number {
    return this.reveal().promptAt;
  }
}
