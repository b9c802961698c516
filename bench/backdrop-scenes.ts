// Every backdrop scene's draw time per frame in Node, at the grid of a 1920 x 1080 window's art area.
import { Grid } from '../web/screens/backdrop/grid';
import { seededRandom } from '../web/screens/backdrop/noise';
import { CELL_H, CELL_W, type HourState } from '../web/screens/backdrop/scene';
import { SCENE_TABLE } from '../web/screens/backdrop/scene-table';
import { SCENE_CTORS } from '../web/screens/backdrop/scenes';

const WIDTH = 1920;
const HEIGHT = 1080;
const WARM_UP = 60;
const FRAMES = 300;
const DT = 1 / 30;

const median = (values: number[]): number => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export function main(): void {
  const cols = Math.floor((WIDTH - Math.round(0.55 * WIDTH)) / CELL_W);
  const rows = Math.ceil(HEIGHT / CELL_H);
  const results: { key: string; median: number }[] = [];
  for (const row of SCENE_TABLE) {
    const hour: HourState = { n: 21, stamp: 0, next: 0 };
    const scene = SCENE_CTORS[row.ctor]({ cols, rows, T: { dawn: 0, day: 0, dusk: 0, night: 1 }, hour, random: seededRandom(1) });
    const grid = new Grid(cols, rows, scene.gain ?? 1);
    const times: number[] = [];
    for (let i = 0; i < WARM_UP + FRAMES; i++) {
      // A new game hour now and then, so bells ring and windows blink while measured.
      if (i % 120 === 0) hour.stamp += 1;
      const start = performance.now();
      scene.draw(grid, i * DT, i * DT * 1000, DT);
      if (i >= WARM_UP) times.push(performance.now() - start);
    }
    results.push({ key: row.key, median: median(times) });
  }
  results.sort((a, b) => b.median - a.median);
  console.log(`grid cells (${cols} x ${rows}): ${cols * rows} cells`);
  console.log(`slowest scene median draw (${results[0].key}): ${results[0].median.toFixed(3)} ms`);
  console.log(`median scene median draw: ${results[Math.floor(results.length / 2)].median.toFixed(3)} ms`);
}
