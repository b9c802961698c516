// The Golden Dream: a low sun, glittering sparks, showers of coins thrown from the lanterns, the
// wire glinting and a band of light across the logo.
import { WIDE_TUNING } from '../themes';
import { type Particle, age, between, pick, sweepBand } from './common';
import type { EffectMaker } from './effect';

const NARROW = { every: [5000, 8000] as const, lamps: 2, coins: 22, sun: 0.8, glit: 1 };
const MAX_SPARKS = 14;
const GRAVITY = 260;
const FIRST_SHOWER_MS = 2600;

export const golden: EffectMaker = (s) => {
  const tune = s.narrow ? NARROW : WIDE_TUNING.golden;
  let sparks: Particle[] = [];
  let coins: (Particle & { spin: number })[] = [];
  let nextShower = FIRST_SHOWER_MS;
  const shower = () => {
    const lamps = [...s.lamps].sort(() => s.random() - 0.5).slice(0, tune.lamps);
    for (const lamp of lamps) {
      const [x, y] = s.at((lamp.span[0] + lamp.span[1]) / 2, 3);
      for (let i = 0; i < tune.coins; i++) {
        coins.push({
          x,
          y,
          vx: between(-70, 70, s.random),
          vy: between(-230, -90, s.random),
          life: 4,
          age: 0,
          size: between(1.6, 2.6, s.random),
          spin: s.random() * 6,
        });
      }
    }
  };
  return {
    build() {
      s.every(s.narrow ? 48 : 120 / tune.glit, sweepBand(s, s.rowsOf('logo'), 3, 1.5, false));
      const wire = (s.cells[0] ?? []).filter((cell) => cell.textContent === 'o');
      let glint: HTMLElement | undefined;
      s.every(400, () => {
        if (glint) glint.style.filter = '';
        glint = pick(wire, s.random);
        if (glint) glint.style.filter = 'brightness(2.2)';
      });
    },
    frame(ms, dt) {
      s.blob(s.W / 2, s.H * 1.05, s.H * 0.8 * tune.sun, [255, 176, 70], 0.32);
      if (s.running && ms >= nextShower) {
        shower();
        nextShower = ms + between(tune.every[0], tune.every[1], s.random);
      }
      if (s.running && sparks.length < MAX_SPARKS && s.random() < 0.2) {
        sparks.push({
          x: s.random() * s.W,
          y: s.H * (0.3 + 0.7 * s.random()),
          vx: 0,
          vy: -8,
          life: between(0.4, 1.2, s.random),
          age: 0,
          size: between(1, 2.2, s.random),
        });
      }
      sparks = age(sparks, dt);
      coins = age(coins, dt, GRAVITY).filter((c) => c.y < s.H);
      const cx = s.cx;
      if (!cx) return;
      for (const p of sparks) {
        cx.globalAlpha = Math.sin((Math.PI * p.age) / p.life);
        cx.fillStyle = '#fff2c4';
        cx.fillRect(p.x - p.size, p.y - 0.4, p.size * 2, 0.8);
        cx.fillRect(p.x - 0.4, p.y - p.size, 0.8, p.size * 2);
      }
      for (const c of coins) {
        const near = Math.max(0, (c.y - s.H * 0.75) / (s.H * 0.25));
        cx.globalAlpha = Math.max(0, 1 - near);
        cx.fillStyle = '#f0c450';
        cx.beginPath();
        cx.ellipse(c.x, c.y, c.size * Math.abs(Math.cos(c.spin + c.age * 9)) + 0.3, c.size, 0, 0, Math.PI * 2);
        cx.fill();
      }
      cx.globalAlpha = 1;
    },
    drop() {
      sparks = [];
      coins = [];
    },
  };
};
