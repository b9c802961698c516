// The densest backdrop scene in the real app: Mossdeep Wood at night walked into from the plains,
// then a storm over it, drawn by the layer's worker without a failure. Screenshots of the walk
// halfway, the wood and the storm go to build/screenshots.
import { mkdirSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';

const ENTER = '\uE007';
const WAIT = 20_000;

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

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

describe('the densest backdrop scene in the desktop app', () => {
  it('walks into Mossdeep Wood and draws it, clear and in a storm', async () => {
    game = await GameServer.start({ script: 'dense-backdrop', lifetime: 120_000 });
    const { home } = testGameHome(game.ports.tcp, { profile: { id: 'dovetide', name: 'Dovetide' } });
    app = await Desktop.start({ home });
    const desktop = app;
    mkdirSync('build/screenshots', { recursive: true });
    const link: GameConnection = await game.connection(1, WAIT);
    await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
    const report = () => desktop.run<Record<string, string> | null>(REPORT);
    const command = async (text: string) => {
      await desktop.type(await desktop.element(`return document.querySelector('[aria-label="Command input"]')`), text + ENTER);
      await link.next({ kind: 'line', text }, { timeout: WAIT });
    };
    const settled = (scene: string, changes: number) =>
      desktop.waitForScript<Record<string, string>>(
        `${scene} settled`,
        `const r = (() => {${REPORT}})(); return r && r.scene === '${scene}' && r.changes === '${changes}' && r.transition === '' ? r : null`,
        WAIT,
      );

    await settled('long-plains', 1);
    await command('north');
    await desktop.waitForScript('the walk', `return (() => {${REPORT}})()?.transition === 'running'`, WAIT);
    await pause(1400);
    await desktop.screenshot('build/screenshots/backdrop-dense-walk.png');
    expect(await settled('mossdeep', 2)).toMatchObject({ change: 'walk', caption: 'Mossdeep Wood' });
    await pause(2000);
    await desktop.screenshot('build/screenshots/backdrop-dense-night.png');
    expect((await report())?.failed).toBeUndefined();

    await command('wait');
    await pause(4000);
    await desktop.screenshot('build/screenshots/backdrop-dense-storm.png');
    expect(await report()).toMatchObject({ scene: 'mossdeep', changes: '2' });
    expect((await report())?.failed).toBeUndefined();
  }, 90_000);
});
