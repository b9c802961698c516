// Under water: kelp and fish over the sea floor, light falling from the surface, and each deep
// place's own mark (a wreck, drowned streets, a lure in the dark, pearls, jellyfish, a throne).
import { rgb } from '../grid';
import { noise } from '../noise';
import type { GradientStop } from '../scene';
import { crystals, fish, kelp, lightShafts, lure, seabed } from './deep';
import { indoor, type RoomOptions } from './indoor';
import { plot, type Part } from './kit';
import { buildHouses, houseRow } from './town';

export const SEA: readonly GradientStop[] = [
  [0, '#06202c'],
  [1, '#030c14'],
];

export interface UnderseaOptions
  extends Omit<RoomOptions, 'wall' | 'wallColour' | 'sky'>, Partial<Pick<RoomOptions, 'wall' | 'wallColour' | 'sky'>> {
  kelp?: number;
  fish?: number;
  coral?: number;
  shafts?: number;
  wreck?: boolean;
  streets?: boolean;
  lure?: boolean;
  pearls?: number;
  jellies?: number;
  throne?: boolean;
}

export function undersea(key: string, o: UnderseaOptions) {
  return indoor(
    key,
    { wall: 'rock', wallColour: rgb(60, 110, 120), sky: SEA, floorAt: 0.84, ...o },
    ({ env, cols, rows, floor, stamp }) => {
      const { random } = env;
      seabed(stamp, floor, o.coral ?? 0.1);
      const parts: Part[] = [];
      if (o.shafts) parts.push(lightShafts(cols, floor, o.shafts));
      if (o.kelp)
        parts.push(
          kelp(
            Array.from({ length: o.kelp }, (_, i) => Math.round(((i + noise(i, 2)) / o.kelp!) * cols)),
            floor - 1,
            Math.round(rows * 0.55),
          ),
        );
      if (o.fish) parts.push(fish(random, cols, Math.round(rows * 0.2), floor - 3, o.fish));
      if (o.wreck)
        stamp.art(
          Math.round(cols * 0.25),
          floor - 6,
          ['        |', '    ____|____', ' __/  o   o  \\___', ' \\_____________/ /', '   \\___/~~\\____/'],
          rgb(130, 110, 90),
          0.32,
        );
      if (o.streets) {
        const houses = houseRow(cols, floor, [3, 7], 11);
        for (const [c, r] of buildHouses(stamp, houses, rgb(90, 140, 150), 0.26)) stamp.add(c, r, 'o', rgb(120, 200, 200), 0.2);
      }
      if (o.lure) parts.push(lure(Math.round(cols * 0.5), Math.round(rows * 0.5)));
      if (o.pearls)
        parts.push(
          crystals(
            Array.from(
              { length: o.pearls },
              (_, i) => [Math.round(((i + 0.5) / o.pearls!) * cols), floor - 1, 0] as [number, number, number],
            ),
            [rgb(235, 230, 245)],
            18,
          ),
        );
      if (o.jellies) parts.push(jellies(cols, rows, o.jellies));
      if (o.throne)
        stamp.art(
          Math.round(cols / 2) - 4,
          floor - 6,
          ['  _   _  ', ' | |_| | ', ' |  @  | ', ' |_____| ', '/_______\\'],
          rgb(150, 210, 200),
          0.34,
        );
      return parts;
    },
  );
}

function jellies(cols: number, rows: number, count: number): Part {
  const colour = rgb(220, 150, 230);
  return {
    draw(grid, t) {
      for (let i = 0; i < count; i++) {
        const c = ((i + 0.5) / count) * cols + Math.sin(t * 0.2 + i) * 3;
        const r = rows * 0.7 - ((t * 0.8 + i * 7) % (rows * 0.7));
        plot(grid, c - 1, r, '(', colour, 0.4);
        plot(grid, c, r, '^', colour, 0.4);
        plot(grid, c + 1, r, ')', colour, 0.4);
        const sway = Math.floor(t * 2 + i) % 2;
        for (let k = 1; k <= 2; k++) plot(grid, c - 1 + sway, r + k, 'l', colour, 0.26);
      }
    },
  };
}
