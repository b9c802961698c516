// The Wild Dream: a lantern surging, echo letters, a restless wire star, "?" and "!" swapping, the
// logo's colours cycling and a row jolting aside, specks, and eyes opening in the dark.
import type { Cell } from '../cells';
import { colourOf } from '../colours';
import { WIDE_TUNING } from '../themes';
import { between, cycleColours, inkOf, pick } from './common';
import type { EffectMaker } from './effect';

const NARROW = { eyes: 4, eyeP: 0.015, eyeS: 0.8, glitch: 700, stat: 24 };
const LETTERS = ['V', 'S', 'A', 'L', 'I'];
const STAR_SYMBOLS = ['*', '+', 'x', 'o', '#'];
const STAR_LETTERS = ['V', 'P', 'A', 'L', 'O', 'S'];
const MAX_EYES = 6;

interface Eye {
  x: number;
  y: number;
  born: number;
  life: number;
}

export const wild: EffectMaker = (s) => {
  const tune = s.narrow ? NARROW : WIDE_TUNING.wild;
  const maxEyes = Math.min(MAX_EYES, tune.eyes);
  let eyes: Eye[] = [];
  let echo: HTMLElement | null = null;
  let surging = 0;
  const blanks = () => {
    const row = Math.floor(s.random() * s.lines);
    const col = Math.floor(s.random() * s.cols);
    const empty = (c: number) => (s.cells[row]?.[c]?.textContent ?? ' ') === ' ';
    return empty(col - 1) && empty(col) && empty(col + 1) ? s.at(col, row) : null;
  };
  return {
    build() {
      const logo = s.rowsOf('logo');
      s.every(700, cycleColours(s, logo, LETTERS));
      const wire = (s.cells[0] ?? []).filter((cell) => cell.textContent !== ' ');
      const star = wire[Math.floor(wire.length / 2)];
      let turn = 0;
      if (star)
        s.every(110, () => {
          turn++;
          star.textContent = STAR_SYMBOLS[turn % STAR_SYMBOLS.length];
          star.style.color = colourOf(STAR_LETTERS[turn % STAR_LETTERS.length]);
        });
      const marks = s.cells.flat().filter((cell) => cell.textContent === '?' || cell.textContent === '!');
      s.every(1200, () => {
        for (const cell of marks) cell.textContent = cell.textContent === '?' ? '!' : '?';
      });
      s.every(tune.glitch, () => {
        if (s.random() >= 0.6) return;
        const row = pick(logo, s.random);
        if (row === undefined) return;
        s.rowEls[row].style.transform = 'translateX(1ch)';
        s.later(110, () => (s.rowEls[row].style.transform = ''));
      });
      echo = s.wrap.ownerDocument.createElement('div');
      echo.className = 'qmscr-echo';
      s.term.appendChild(echo);
      const ink = inkOf(s, logo);
      s.every(900, () => {
        const cell: Cell | undefined = pick(ink, s.random);
        if (!cell || !echo) return;
        echo.textContent = cell.textContent;
        echo.style.color = cell.style.color;
        echo.style.left = `${cell.qmCol + 1}ch`;
        echo.style.top = `${(cell.qmRow - 0.4) * 1.3}em`;
        echo.classList.remove('qmscr-echo-go');
        void echo.offsetWidth;
        echo.classList.add('qmscr-echo-go');
      });
      s.every(4000, () => (surging = Math.floor(s.random() * s.lamps.length)));
    },
    frame(ms) {
      const seconds = ms / 1000;
      s.lamps.forEach((lamp, i) => {
        const surge = i === surging && s.running ? 1 + 0.5 * Math.max(0, Math.sin(seconds * 2.2)) : 1;
        lamp.halo.style.transform = `scale(${surge.toFixed(3)})`;
      });
      const cx = s.cx;
      if (!cx) return;
      if (s.running && eyes.length < maxEyes && s.random() < tune.eyeP) {
        const place = blanks();
        if (place) eyes.push({ x: place[0], y: place[1], born: ms, life: between(2500, 5500, s.random) });
      }
      eyes = eyes.filter((eye) => ms - eye.born < eye.life);
      for (const eye of eyes) {
        const k = (ms - eye.born) / eye.life;
        const blink = Math.abs(Math.sin(k * Math.PI * 3)) > 0.08 ? 1 : 0.15;
        const open = Math.sin(Math.PI * k) * blink;
        const gap = s.cell.w * 0.6 * tune.eyeS;
        s.blob(eye.x, eye.y, gap * 2.2, [255, 200, 60], 0.12 * open);
        cx.fillStyle = '#ffd24a';
        for (const side of [-1, 1]) {
          cx.beginPath();
          cx.ellipse(eye.x + (side * gap) / 2, eye.y, 1.6 * tune.eyeS + 0.4, Math.max(0.2, 1.4 * open * tune.eyeS), 0, 0, Math.PI * 2);
          cx.fill();
        }
      }
      if (!s.running) return;
      cx.fillStyle = 'rgba(220,190,255,0.18)';
      for (let i = 0; i < tune.stat; i++) cx.fillRect(s.random() * s.W, s.random() * s.H, 1, 1);
    },
    drop() {
      eyes = [];
      echo?.classList.remove('qmscr-echo-go');
    },
  };
};
