// The Lucent Dream: a moon with its glow, two layers of stars, a slow band of light, a comet, and
// stars twinkling on the wire.
import { drawComet, nextComet } from '../sky';
import { WIDE_TUNING } from '../themes';
import { between } from './common';
import type { EffectMaker } from './effect';

const NARROW = { moon: 1.4, stars: 1, band: 0.5, comet: [14000, 22000] as const };
const FIRST_COMET_MS = 5000;

export const lucent: EffectMaker = (s) => {
  const tune = s.narrow ? NARROW : WIDE_TUNING.lucent;
  const near = Math.floor(s.stars.length * 0.3);
  return {
    build() {
      (s.cells[0] ?? [])
        .filter((cell) => cell.textContent === '+' || cell.textContent === '*')
        .forEach((cell, i) => {
          cell.classList.add('qmscr-twinkle');
          cell.style.animationDelay = `${(-0.7 * i).toFixed(1)}s`;
        });
      s.comet = nextComet(0, FIRST_COMET_MS, s.random);
    },
    frame(ms) {
      const seconds = ms / 1000;
      s.drawStars(s.stars.slice(near), seconds, s.stars.length, [190, 205, 235], 0.7 * tune.stars, 1);
      s.drawStars(s.stars.slice(0, near), seconds * 1.6, near, [235, 240, 255], 1.6 * tune.stars, 0.7);
      const cx = s.cx;
      if (!cx) return;
      const band = cx.createLinearGradient(0, 0, s.W, s.H);
      const at = 0.5 + 0.3 * Math.sin(seconds / 9);
      band.addColorStop(Math.max(0, at - 0.15), 'rgba(200,215,240,0)');
      band.addColorStop(at, `rgba(200,215,240,${0.06 * tune.band})`);
      band.addColorStop(Math.min(1, at + 0.15), 'rgba(200,215,240,0)');
      cx.fillStyle = band;
      cx.fillRect(0, 0, s.W, s.H);
      const r = Math.max(4, s.cell.h * 0.55 * tune.moon);
      const [x, y] = [s.W * 0.88, Math.max(r * 1.6, s.H * 0.14)];
      s.blob(x, y, r * 5, [200, 215, 240], 0.22);
      cx.fillStyle = '#e8edf7';
      cx.beginPath();
      cx.arc(x, y, r, 0, Math.PI * 2);
      cx.fill();
      if (s.comet && !drawComet(s.cx!, s, s.comet, ms, 1.8))
        s.comet = nextComet(ms, between(tune.comet[0], tune.comet[1], s.random), s.random);
    },
  };
};
