// The built-in game's backdrop scenes in the real app: a tour of one place of each group of the
// scene table, each arriving by magic, its scene and caption as the table gives them, drawn without
// a failure. A screenshot of each goes to build/screenshots, a contact sheet of the groups.
import { mkdirSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { TOUR } from '../fixtures/scenario-scenes';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';

const ENTER = '\uE007';
const WAIT = 20_000;
/** Twelve changes of 4.2 s each and a look at every scene: longer than one test's usual limit. */
const TOUR_MS = 300_000;

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

const REPORT = `
  const layer = document.querySelector('.tab-view:not([style*="none"]) .qm-backdrop');
  if (!layer) return null;
  return { ...layer.dataset, caption: layer.querySelector('.qm-zone').textContent };`;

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
      game = await GameServer.start({ script: 'scenes', lifetime: 200_000 });
      const { home } = testGameHome(game.ports.tcp, { profile: { id: 'dovetide', name: 'Dovetide' } });
      app = await Desktop.start({ home });
      const desktop = app;
      mkdirSync('build/screenshots', { recursive: true });
      const link: GameConnection = await game.connection(1, WAIT);
      await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
      for (const [i, [scene, caption]] of EXPECTED.entries()) {
        const text = `visit ${i + 1}`;
        await desktop.type(await desktop.element(`return document.querySelector('[aria-label="Command input"]')`), text + ENTER);
        await link.next({ kind: 'line', text }, { timeout: WAIT });
        const shown = await desktop.waitForScript<Record<string, string>>(
          `${scene} shown`,
          `const r = (() => {${REPORT}})(); return r && r.scene === ${JSON.stringify(scene)} && r.transition === '' && r.caption === ${JSON.stringify(caption)} ? r : null`,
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
