// The Fever Dream: the upper rows swim, a ghost lantern fades in and out, the logo's colours cycle
// and colour blots bloom behind the text.
import { liftSpan } from '../lanterns';
import { WIDE_TUNING } from '../themes';
import { cycleColours } from './common';
import type { EffectMaker } from './effect';

const NARROW = { spd: 1.6, blots: 0.02, blotA: 0.12, ghost: 1 };
const LETTERS = ['P', 'V', 'L', 'A', 'O'];
const MAX_BLOTS = 12;
const BLOT_COLOURS = [
  [255, 120, 200],
  [150, 255, 120],
  [160, 120, 255],
] as const;

export const fever: EffectMaker = (s) => {
  const tune = s.narrow ? NARROW : WIDE_TUNING.fever;
  let ghost: HTMLElement | null = null;
  let blots: { x: number; y: number; r: number; born: number; colour: (typeof BLOT_COLOURS)[number] }[] = [];
  return {
    lift() {
      if (s.d.ghost) ghost = liftSpan(s.wrap.ownerDocument, s.rows, s.d.ghost, 'qmscr-lamp qmscr-ghost').el;
    },
    build() {
      if (ghost) s.term.appendChild(ghost);
      s.every(700, cycleColours(s, s.rowsOf('logo'), LETTERS));
    },
    frame(ms) {
      const seconds = (ms / 1000) * tune.spd;
      for (let row = 0; row <= 4 && s.running; row++) {
        const el = s.rowEls[row];
        if (el)
          el.style.transform = `translate(${(0.25 * Math.sin(seconds * 1.3 + row * 0.9)).toFixed(3)}ch, ${(0.05 * Math.sin(seconds * 0.7 + row)).toFixed(3)}em)`;
      }
      if (ghost) ghost.style.opacity = (s.running ? 0.5 + 0.5 * Math.sin(seconds * 0.6) : 0.6 * tune.ghost).toFixed(3);
      if (s.running && blots.length < MAX_BLOTS && s.random() < tune.blots * 4) {
        blots.push({
          x: s.random() * s.W,
          y: s.random() * s.H,
          r: (0.1 + 0.2 * s.random()) * s.H,
          born: ms,
          colour: BLOT_COLOURS[Math.floor(s.random() * 3)],
        });
      }
      blots = blots.filter((b) => ms - b.born < 6000);
      for (const b of blots) s.blob(b.x, b.y, b.r, b.colour, tune.blotA * Math.sin((Math.PI * (ms - b.born)) / 6000));
    },
    drop() {
      blots = [];
    },
  };
};
