// The game's own night: stars, a shooting star now and then, a band of lamplight over the logo
// and the second tag row backlit.
import { drawComet, nextComet } from '../sky';
import { between, sweepBand } from './common';
import type { EffectMaker } from './effect';

export const lamplight: EffectMaker = (s) => ({
  build() {
    s.every(70, sweepBand(s, s.rowsOf('logo'), 4, 1.6, true));
    const second = s.rowsOf('tag')[1];
    if (second !== undefined) s.rowEls[second].classList.add('qmscr-backlit');
    s.comet = nextComet(0, 6000, s.random);
  },
  frame(ms) {
    s.drawStars(s.stars, ms / 1000, s.stars.length, [255, 244, 224], 1, 0.8);
    if (s.comet && s.cx && !drawComet(s.cx, s, s.comet, ms)) s.comet = nextComet(ms, between(12000, 26000, s.random), s.random);
  },
});
