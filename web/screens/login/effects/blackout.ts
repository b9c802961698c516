// The Blackout: on a slow cycle the lanterns after the first go out one after another and light
// again, leaving smoke; the text dims with them and a dark cloud drifts across. The first lantern
// swings and stays lit.
import { WIDE_TUNING } from '../themes';
import { type Particle, age, between } from './common';
import type { EffectMaker } from './effect';

const NARROW = { cyc: 24, swing: 2 };
const FIRST_OUT_S = 4;
const RELIGHT_S = 15;
const DIMMEST = 0.28;

export const blackout: EffectMaker = (s) => {
  const tune = s.narrow ? NARROW : WIDE_TUNING.blackout;
  let puffs: Particle[] = [];
  let brightness = 1;
  const out = new Set<number>();
  const isOut = (index: number, c: number) => index > 0 && c >= FIRST_OUT_S + tune.swing * (index - 1) && c < RELIGHT_S + 1.2 * (index - 1);
  return {
    frame(ms, dt) {
      const c = (ms / 1000) % tune.cyc;
      if (s.running) {
        for (const lamp of s.lamps) {
          const now = isOut(lamp.index, c);
          if (now === out.has(lamp.index)) continue;
          lamp.el.classList.toggle('qmscr-out', now);
          if (now) {
            out.add(lamp.index);
            const [x, y] = s.at((lamp.span[0] + lamp.span[1]) / 2, 3);
            for (let i = 0; i < 6; i++)
              puffs.push({
                x,
                y,
                vx: between(-6, 6, s.random),
                vy: between(-22, -10, s.random),
                life: between(1.8, 3, s.random),
                age: 0,
                size: between(3, 7, s.random),
              });
          } else out.delete(lamp.index);
        }
        const target = 1 - ((1 - DIMMEST) * out.size) / Math.max(1, s.lamps.length - 1);
        const next = brightness + (target - brightness) * Math.min(1, dt * 2);
        if (Math.abs(next - brightness) > 0.005) s.term.style.filter = `brightness(${next.toFixed(3)})`;
        brightness = next;
      }
      s.blob((((ms / 1000 / tune.cyc) % 1) * 1.6 - 0.3) * s.W, s.H * 0.35, s.H * 0.55, [0, 0, 0], 0.45);
      puffs = age(puffs, dt);
      for (const p of puffs) s.blob(p.x, p.y, p.size * (1 + p.age), [120, 120, 130], 0.25 * (1 - p.age / p.life));
    },
    drop() {
      puffs = [];
      brightness = 1;
      for (const lamp of s.lamps) lamp.el.classList.remove('qmscr-out');
      out.clear();
    },
  };
};
