// The built-in game's backdrop scenes in the real app: a tour of one place of each group of the
// scene table, each arriving by magic, its scene and caption as the table gives them, drawn without
// a failure. A screenshot of each goes to build/screenshots, a contact sheet of the groups.
import { afterEach, describe, expect, it } from 'vitest';
import { WAIT, playBackdropGame, reportWhen, typeCommand, type BackdropGame } from './support/backdrop-game';
import { TOUR } from '../fixtures/scenario-scenes';

/** Twelve changes of 4.2 s each and a look at every scene: longer than one test's usual limit. */
const TOUR_MS = 300_000;

let play: BackdropGame | null = null;

afterEach(async () => {
  await play?.stop();
  play = null;
});

const EXPECTED: readonly [scene: string, caption: string][] = [
  ['shepherds-rest', "The Shepherd's Rest"],
  ['greyspine-pass', 'The Greyspine Pass'],
  ['woodcutters-camp', "The Woodcutters' Camp"],
  ['dovetide-night', 'Dovetide'],
  ['dovetide-harbour', 'Dovetide Harbour'],
  ['keep-hall', 'The Keep of Dovetide'],
  ['dragon-hoard', "The Dragon's Hoard"],
  ['schoolroom', "The Lamplighters' School"],
  ['cathedral-of-tides', 'The Cathedral of Tides'],
  ['drowned-lantern', 'The Drowned Lantern'],
  ['crystal-grotto', 'The Crystal Grotto'],
  ['kelp-forest', 'The Kelp Forest'],
];

describe('the backdrop scenes in the desktop app', () => {
  it(
    'shows one scene of each group with its caption',
    async () => {
      expect(EXPECTED.length).toBe(TOUR.length);
      play = await playBackdropGame('scenes', 200_000);
      const { app: desktop, link } = play;
      for (const [i, [scene, caption]] of EXPECTED.entries()) {
        const text = `visit ${i + 1}`;
        await typeCommand(desktop, link, text);
        const shown = await desktop.waitForScript<Record<string, string>>(
          `${scene} shown`,
          reportWhen(`r.scene === ${JSON.stringify(scene)} && r.transition === '' && r.caption === ${JSON.stringify(caption)}`),
          WAIT,
        );
        expect(shown).toMatchObject({ scene, caption });
        expect(shown.failed).toBeUndefined();
        // Long enough for lamps, chalk and water to move before the picture is taken.
        await new Promise((done) => setTimeout(done, 2000));
        await desktop.screenshot(`build/screenshots/scenes-${String(i + 1).padStart(2, '0')}-${scene}.png`);
      }
    },
    TOUR_MS,
  );
});
