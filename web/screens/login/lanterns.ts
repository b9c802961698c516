// The lanterns: the lamp rows' cells over a column span lifted into their own element, which
// sways about its top, with a halo behind and flames for the "*" cells of the flame row.
import type { ColourLetter } from '../../core/screens/login-screen-types';
import { type Cell, LINE_HEIGHT, letterSpan } from './cells';
import type { ScreenTheme, Span } from './themes';

/** The lamp rows under the wire, and the row that holds the flames. */
export const LAMP_ROWS = [1, 2, 3, 4] as const;
const FLAME_ROW = 3;
const FLAME_DELAY_S = 0.6;

export interface Lantern {
  el: HTMLElement;
  halo: HTMLElement;
  span: Span;
  index: number;
  amp: number;
  per: number;
  phase: number;
  /** Frequencies and phases of chaotic sway. */
  waves: readonly (readonly [frequency: number, phase: number])[];
  cells: Cell[];
}

type Grid = [string, ColourLetter][][];

/** Lifts the lamp rows' cells over `span` into a new element (blanking them in `rows`). */
export function liftSpan(doc: Document, rows: Grid, span: Span, className: string): { el: HTMLElement; cells: Cell[] } {
  const [first, last] = span;
  const el = doc.createElement('div');
  el.className = className;
  el.style.left = `${first}ch`;
  el.style.top = `${LINE_HEIGHT}em`;
  el.style.width = `${last - first + 1}ch`;
  el.style.height = `${LAMP_ROWS.length * LINE_HEIGHT}em`;
  const cells: Cell[] = [];
  for (const row of LAMP_ROWS) {
    const line = doc.createElement('div');
    line.className = 'qmscr-lamp-row';
    line.style.top = `${(row - 1) * LINE_HEIGHT}em`;
    for (let col = first; col <= last; col++) {
      const source = rows[row]?.[col];
      const cell = letterSpan(source?.[0] ?? ' ', source?.[1] ?? 'x', row, col, doc);
      if (source) rows[row][col] = [' ', 'x'];
      line.appendChild(cell);
      cells.push(cell);
    }
    el.appendChild(line);
  }
  return { el, cells };
}

export function buildLanterns(doc: Document, rows: Grid, theme: ScreenTheme, random: () => number = Math.random): Lantern[] {
  return theme.lamps.map((span, index) => {
    const { el, cells } = liftSpan(doc, rows, span, 'qmscr-lamp');
    const halo = doc.createElement('div');
    halo.className = 'qmscr-halo';
    halo.style.background = `radial-gradient(closest-side, ${theme.halo}, transparent)`;
    el.prepend(halo);
    const last = index === theme.lamps.length - 1;
    const odd = index % 2 === 1 ? 1.4 : 0.8;
    const band = (low: number, high: number) => [(low + random() * (high - low)) * odd * theme.spd, random() * 6.3] as const;
    return {
      el,
      halo,
      span,
      index,
      amp: theme.amp * (last && theme.lastAmp ? theme.lastAmp : 1),
      per: theme.per + theme.perStep * index,
      phase: -0.9 * index,
      waves: [band(0.25, 0.6), band(0.7, 1.4), band(1.5, 2.8)],
      cells,
    };
  });
}

/** The sway of a lantern in degrees at `seconds`. */
export function swayOf(lantern: Lantern, sway: ScreenTheme['sway'], seconds: number): number {
  const soft = () => lantern.amp * Math.sin((2 * Math.PI * seconds) / lantern.per + lantern.phase);
  if (sway === 'soft') return soft();
  if (sway === 'one') return lantern.index === 0 ? soft() : 0;
  const weights = [0.55, 0.3, 0.15];
  return lantern.amp * lantern.waves.reduce((sum, [f, p], i) => sum + weights[i] * Math.sin(2 * Math.PI * f * seconds + p), 0);
}

/** The "*" cells of the flame row become flames, each starting a little after the one before. */
export function lightFlames(cells: readonly Cell[], theme: ScreenTheme): Cell[] {
  const flames = cells.filter((cell) => cell.qmRow === FLAME_ROW && cell.textContent === '*');
  flames.forEach((flame, i) => {
    flame.classList.add(theme.flame);
    flame.style.color = theme.glow;
    flame.style.animationDelay = `${FLAME_DELAY_S * i}s`;
  });
  return flames;
}
