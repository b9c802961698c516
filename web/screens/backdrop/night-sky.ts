// The night sky: the scene of every place the table does not know, and the bare sky's stars.
import { rgb } from './grid';
import type { SceneCtor } from './scene';

export const NIGHT_STARS = 40;
const STAR_CHARS = ['.', '*', '+', '.'];
const STAR_COLOUR = rgb(200, 210, 240);

export const NightSky: SceneCtor = ({ cols, rows, random }) => {
  const stars = Array.from({ length: NIGHT_STARS }, () => ({
    col: random() * cols,
    row: random() * rows * 0.7,
    char: STAR_CHARS[Math.floor(random() * STAR_CHARS.length)],
    phase: random() * Math.PI * 2,
    speed: 0.6 + random() * 1.4,
  }));
  return {
    key: 'night',
    sky: [
      [0, '#05070f'],
      [0.6, '#0a1024'],
      [1, '#141a36'],
    ],
    draw(grid, seconds) {
      for (const star of stars) {
        const twinkle = 0.5 + 0.5 * Math.sin(star.phase + seconds * star.speed);
        grid.star(star.col, star.row, star.char, STAR_COLOUR, 0.15 + 0.4 * twinkle);
      }
    },
  };
};
