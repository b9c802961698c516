// The densest backdrop scene in the real app: Mossdeep Wood at night walked into from the plains,
// then a storm over it, drawn by the layer's worker without a failure. Screenshots of the walk
// halfway, the wood and the storm go to build/screenshots.
import { afterEach, describe, expect, it } from 'vitest';
import { REPORT, WAIT, playBackdropGame, reportWhen, typeCommand, type BackdropGame } from './support/backdrop-game';

let play: BackdropGame | null = null;

afterEach(async () => {
  await play?.stop();
  play = null;
});

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

describe('the densest backdrop scene in the desktop app', () => {
  it('walks into Mossdeep Wood and draws it, clear and in a storm', async () => {
    play = await playBackdropGame('dense-backdrop', 120_000);
    const { app: desktop, link } = play;
    const report = () => desktop.run<Record<string, string> | null>(REPORT);
    const command = (text: string) => typeCommand(desktop, link, text);
    const settled = (scene: string, changes: number) =>
      desktop.waitForScript<Record<string, string>>(
        `${scene} settled`,
        reportWhen(`r.scene === '${scene}' && r.changes === '${changes}' && r.transition === ''`),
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
