// The Hunger: the logo in warm colours, crumbs floating around the middle and falling, nibbled
// row ends, embers over the live rows, twitching letters, and on a slow cycle the end of the wire
// swinging down until the last lantern drops off and comes back.
import { type Cell, LINE_HEIGHT, letterSpan } from '../cells';
import { WIDE_TUNING } from '../themes';
import { type Particle, age, between, inkOf, pick } from './common';
import type { EffectMaker } from './effect';

const NARROW = { crumbs: 220, centre: 0.45, drift: 1, fall: 24 };
const WARM_NARROW = ['#f0d58c', '#c99a55', '#8f5f30'];
const WARM_WIDE = ['#f3dc9a', '#e0b565', '#c48c46', '#9c6634', '#744522'];
const MAX_EMBERS = 20;
const NIBBLES = [',', '.', ' '];

interface Crumb {
  x: number;
  y: number;
  v: number;
  phase: number;
  size: number;
}

export const hunger: EffectMaker = (s) => {
  const tune = s.narrow ? NARROW : WIDE_TUNING.hunger;
  let crumbs: Crumb[] = [];
  let embers: Particle[] = [];
  let wireEnd: HTMLElement | null = null;
  const crumb = (anywhere: boolean): Crumb => ({
    x: s.random(),
    y: anywhere ? s.random() : tune.centre + (s.random() - 0.5) * 0.2,
    v: between(0.004, 0.02, s.random),
    phase: s.random() * 6.3,
    size: between(0.6, 1.8, s.random),
  });
  return {
    lift() {
      const last = s.d.lamps[s.d.lamps.length - 1];
      const row = s.rows[0];
      if (!last || !row) return;
      const doc = s.wrap.ownerDocument;
      wireEnd = doc.createElement('div');
      wireEnd.className = 'qmscr-wire-end';
      wireEnd.style.left = `${last[0] - 2}ch`;
      for (let col = last[0] - 2; col < row.length; col++) {
        wireEnd.appendChild(letterSpan(row[col][0], row[col][1], 0, col, doc));
        row[col] = [' ', 'x'];
      }
    },
    build() {
      if (wireEnd) s.term.appendChild(wireEnd);
      const warm = s.narrow ? WARM_NARROW : WARM_WIDE;
      s.rowsOf('logo').forEach((row, i) => {
        for (const cell of inkOf(s, [row])) cell.style.color = warm[Math.min(i, warm.length - 1)];
      });
      crumbs = Array.from({ length: tune.crumbs }, () => crumb(true));
      const ends = [...s.rowsOf('banner'), ...s.rowsOf('live'), ...s.rowsOf('logo')]
        .map((row) => inkOf(s, [row]).pop())
        .filter((cell): cell is Cell => !!cell);
      let nibbled: { cell: Cell; text: string } | null = null;
      s.every(1500, () => {
        if (nibbled) nibbled.cell.textContent = nibbled.text;
        const cell = pick(ends, s.random);
        nibbled = cell ? { cell, text: cell.textContent ?? '' } : null;
        if (cell) cell.textContent = pick(NIBBLES, s.random) ?? ' ';
      });
      const ink = inkOf(s, [...s.rowsOf('logo'), ...s.rowsOf('live')]);
      let twitched: Cell | undefined;
      s.every(350, () => {
        if (twitched) twitched.style.top = '';
        twitched = pick(ink, s.random);
        if (twitched) twitched.style.top = '-0.12em';
      });
    },
    frame(ms, dt) {
      const seconds = ms / 1000;
      const cx = s.cx;
      if (!cx) return;
      cx.fillStyle = 'rgba(214,170,110,0.55)';
      for (let i = 0; i < crumbs.length; i++) {
        const c = crumbs[i];
        if (s.running) {
          c.y += c.v * dt * tune.drift;
          if (c.y > 1) crumbs[i] = crumb(false);
        }
        const x = (c.x + 0.01 * Math.sin(seconds * 0.8 + c.phase)) * s.W;
        cx.fillRect(x, c.y * s.H, c.size, c.size);
      }
      const live = s.rowsOf('live');
      if (s.running && embers.length < MAX_EMBERS && live.length && s.random() < 0.25) {
        const row = live[Math.floor(s.random() * live.length)];
        const [x, y] = s.at(s.random() * (s.cells[row]?.length ?? s.cols), row);
        embers.push({
          x,
          y,
          vx: between(-4, 4, s.random),
          vy: between(-18, -8, s.random),
          life: between(0.8, 1.6, s.random),
          age: 0,
          size: 1.2,
        });
      }
      embers = age(embers, dt);
      for (const e of embers) {
        cx.globalAlpha = 1 - e.age / e.life;
        cx.fillStyle = '#ff9a3c';
        cx.fillRect(e.x, e.y, e.size, e.size);
      }
      cx.globalAlpha = 1;
      if (!s.running) return;
      const c = seconds % tune.fall;
      const last = s.lamps[s.lamps.length - 1];
      const swing = c < 16 ? 0 : c < 18 ? (c - 16) / 2 : c < 22 ? 1 : 1 - (c - 22) / 2;
      if (wireEnd) wireEnd.style.transform = `rotate(${(swing * 22).toFixed(2)}deg)`;
      if (!last) return;
      const dropped = c < 18 ? 0 : c < 19.2 ? (c - 18) / 1.2 : c < 22 ? 1 : 1 - (c - 22) / 2;
      last.el.style.opacity = (1 - dropped).toFixed(3);
      if (dropped > 0) last.el.style.transform += ` translateY(${(dropped * 6 * LINE_HEIGHT).toFixed(2)}em)`;
    },
    drop() {
      crumbs = [];
      embers = [];
      if (wireEnd) wireEnd.style.transform = '';
      const last = s.lamps[s.lamps.length - 1];
      if (last) last.el.style.opacity = '';
    },
  };
};
