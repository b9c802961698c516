// A few small scenes for the tests and the frame benchmark: hills outdoors, a lit room with a
// window, and water. The game's own scenes are built apart from the drawing machinery.
import { rgb } from './grid';
import { noise } from './noise';
import type { SceneCtor } from './scene';

const hills: SceneCtor = ({ cols, rows }) => {
  const ridge = Array.from({ length: cols }, (_, c) => Math.round(rows * (0.55 + 0.12 * Math.sin(c * 0.11) + 0.05 * Math.sin(c * 0.37))));
  return {
    key: 'test-hills',
    sky: [
      [0, '#070a18'],
      [1, '#1a2238'],
    ],
    draw(grid, seconds) {
      for (let c = 0; c < cols; c += 1) {
        grid.put(c, ridge[c], '^', rgb(90, 110, 120), 0.4);
        for (let r = ridge[c] + 1; r < rows; r += 1) {
          const sway = Math.sin(seconds * 1.5 + c * 0.3) > 0.6 ? '/' : '|';
          if (noise(c, r) > 0.7) grid.put(c, r, r === rows - 1 ? sway : '.', rgb(70, 120, 60), 0.3);
        }
      }
    },
  };
};

const study: SceneCtor = ({ cols, rows }) => ({
  key: 'test-study',
  sky: [
    [0, '#0d0a08'],
    [1, '#1c140e'],
  ],
  out: [
    [0, '#0a1024'],
    [1, '#1a2240'],
  ],
  gain: 1.4,
  draw(grid, seconds) {
    const c0 = Math.round(cols * 0.6);
    const r0 = Math.round(rows * 0.15);
    grid.panel.push([c0, r0, c0 + 8, r0 + 4]);
    grid.text(c0 - 1, r0 - 1, '+---------+', rgb(140, 110, 80), 0.4);
    grid.text(c0 - 1, r0 + 5, '+---------+', rgb(140, 110, 80), 0.4);
    for (let c = 2; c < cols - 2; c += 1) grid.put(c, rows - 3, '=', rgb(120, 90, 60), 0.35);
    const flicker = 0.8 + 0.2 * Math.sin(seconds * 9);
    grid.put(8, rows - 5, '*', rgb(255, 190, 90), 0.55 * flicker);
    grid.glow.push([8 * 7.2, (rows - 5) * 13, 60, rgb(255, 170, 80), 0.25 * flicker]);
  },
});

const pool: SceneCtor = ({ cols, rows }) => ({
  key: 'test-pool',
  sky: [
    [0, '#04101a'],
    [1, '#082a3a'],
  ],
  draw(grid, seconds) {
    for (let r = Math.round(rows * 0.4); r < rows; r += 2) {
      for (let c = 0; c < cols; c += 3) {
        if (noise(c, r + Math.floor(seconds)) > 0.5) grid.put(c, r, '~', rgb(80, 150, 190), 0.3);
      }
    }
  },
});

export const TEST_CTORS: Readonly<Record<string, SceneCtor>> = { hills, study, pool };
