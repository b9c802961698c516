// The Blood Dream: red mist, a bat that comes to perch over the banner, a glistening fourth row, the
// banner pulsing and the logo's rows brightening one after another.
import { WIDE_TUNING } from '../themes';
import { sweepCells } from './common';
import type { EffectMaker } from './effect';

const NARROW = { batCyc: 30, perch: 4.5, mist: 1.2, mistV: 1.6, beat: 1 };
const WINGS = ['/^v^\\', '\\^v^/'];
const IN_S = 3;
const OFF_S = 2.5;

export const blood: EffectMaker = (s) => {
  const tune = s.narrow ? NARROW : WIDE_TUNING.blood;
  const mist = Array.from({ length: 6 }, (_, i) => ({
    x: s.random(),
    y: 0.35 + 0.6 * s.random(),
    v: 0.006 + 0.01 * s.random(),
    r: 0.18 + 0.1 * (i % 3),
  }));
  let bat: HTMLElement | null = null;
  let perch: [col: number, row: number] = [0, 0];
  return {
    build() {
      const logo = s.rowsOf('logo');
      const banner = s.rowsOf('banner')[0] ?? logo[logo.length - 1] ?? 5;
      const length = s.cells[banner]?.length ?? s.cols;
      perch = [Math.max(0, Math.round(length * 0.7)), banner - 1];
      bat = s.wrap.ownerDocument.createElement('div');
      bat.className = 'qmscr-bat';
      bat.textContent = WINGS[0];
      bat.hidden = true;
      s.term.appendChild(bat);
      for (const row of s.rowsOf('banner')) s.rowEls[row].classList.add('qmscr-pulse');
      const fourth = [...(s.cells[3] ?? []), ...s.lamps.flatMap((lamp) => lamp.cells)].filter(
        (cell) => cell.qmRow === 3 && cell.textContent !== ' ',
      );
      s.every(
        90,
        sweepCells(fourth, s.cols, 2, 1.9, (cell) => cell.qmCol),
      );
      let lit = -1;
      s.every(s.narrow ? 300 : 260, () => {
        if (lit >= 0) s.rowEls[logo[lit]].classList.remove('qmscr-bright');
        lit = (lit + 1) % logo.length;
        s.rowEls[logo[lit]].classList.add('qmscr-bright');
      });
    },
    frame(ms, dt) {
      for (const m of mist) {
        m.x = (m.x + m.v * tune.mistV * dt) % 1.3;
        s.blob((m.x - 0.15) * s.W, m.y * s.H, m.r * s.H * tune.mist, [150, 20, 32], 0.09);
      }
      // A stopped screen keeps no bat in flight.
      if (!bat || !s.running) return;
      const seconds = ms / 1000;
      const c = (seconds - 1) % tune.batCyc;
      const perchEnd = IN_S + tune.perch;
      const shown = seconds >= 1 && c < perchEnd + OFF_S;
      bat.hidden = !shown;
      if (!shown) return;
      const [col, row] = perch;
      let x = col;
      let y = row;
      if (c < IN_S) {
        const k = c / IN_S;
        x = s.cols + 4 + (col - s.cols - 4) * k;
        y = row - Math.sin(Math.PI * k) * 3 - (1 - k) * row;
      } else if (c >= perchEnd) {
        const k = (c - perchEnd) / OFF_S;
        x = col - (col + 8) * k;
        y = row - row * k - Math.sin(Math.PI * k) * 2;
      }
      bat.textContent = c >= IN_S && c < perchEnd ? '^v^' : WINGS[Math.floor(ms / 150) % 2];
      bat.style.left = `${x.toFixed(2)}ch`;
      bat.style.top = `${(y * 1.3).toFixed(2)}em`;
    },
    drop() {
      if (bat) bat.hidden = true;
    },
  };
};
