// The built-in game's zone backdrop in the real app, against the test game's backdrop walk: no
// layer at 75 columns, one at 76 coming in as a login with its caption at once, the region, walk
// and fall lengths the layer reports, a move within one scene that plays nothing, a storm and a
// dream, and a light theme taking the layer away. Screenshots of each look go to build/screenshots.
import { afterEach, describe, expect, it } from 'vitest';
import { REPORT, WAIT, playBackdropGame, reportWhen, typeCommand, type BackdropGame } from './support/backdrop-game';

/** A change's first frame may carry up to one step (at most 250 ms) from before the change began. */
const FIRST_STEP = 250;

let play: BackdropGame | null = null;

afterEach(async () => {
  await play?.stop();
  play = null;
});

/** Narrows the active tab's view until its pane holds exactly `cols` characters; answers what it holds. */
const SET_COLS = `
  const [cols] = arguments;
  const host = document.querySelector('.tab-view:not([style*="none"])');
  const pane = host.querySelector('.output-view .pane');
  const probe = document.createElement('span');
  probe.textContent = 'M'.repeat(50);
  pane.appendChild(probe);
  const charW = probe.getBoundingClientRect().width / 50;
  probe.remove();
  const style = getComputedStyle(pane);
  const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  const held = () => Math.floor((pane.clientWidth - padding) / charW);
  host.style.width = (cols + 0.5) * charW + padding + (host.clientWidth - pane.clientWidth) + 'px';
  return held();`;

type Report = Record<string, string> & { caption: string; shown: string };

describe('the zone backdrop in the desktop app', () => {
  it('starts at 76 columns, changes scenes as the player moves, and goes with a light theme', async () => {
    play = await playBackdropGame('backdrop', 200_000);
    const { app: desktop, link } = play;
    const report = () => desktop.run<Report | null>(REPORT);
    const shows = (text: string) =>
      desktop.waitForScript(
        'the game text',
        `return document.querySelector('.tab-view:not([style*="none"])').textContent.includes(${JSON.stringify(text)})`,
        WAIT,
      );
    const command = (text: string) => typeCommand(desktop, link, text);
    // The layer's last report goes with a timeout, to show where it stopped.
    const settled = (changes: number) =>
      desktop
        .waitForScript<Report>(`change ${changes} to end`, reportWhen(`r.changes === '${changes}' && r.transition === ''`), WAIT)
        .catch(async (error: Error) => {
          throw new Error(`${error.message}: ${JSON.stringify(await report())}`);
        });

    // At 75 columns the room is known but no layer is made.
    expect(await desktop.run<number>(SET_COLS, 75)).toBe(75);
    await shows('You stand on the plains.');
    expect(await report()).toBeNull();

    // At 76 it starts: the first room comes in over its bare sky as a login, its caption at once.
    expect(await desktop.run<number>(SET_COLS, 76)).toBe(76);
    const first = await desktop.waitForScript<Report>('the layer', reportWhen('r.change'), WAIT);
    expect(first).toMatchObject({ scene: 'long-plains', change: 'login', length: '2', caption: 'The Long Plains', shown: '1' });
    expect(first.failed).toBeUndefined();
    const login = await settled(1);
    expect(login).toMatchObject({ change: 'login', length: '2' });
    expect(login.failed).toBeUndefined();
    expect(Number(login.took)).toBeGreaterThanOrEqual(2000 - FIRST_STEP);
    await desktop.run(`document.querySelector('.tab-view:not([style*="none"])').style.width = ''`);
    await desktop.waitForScript('the wide pane', `return (() => {${REPORT}})()?.changes === '1'`);
    await new Promise((done) => setTimeout(done, 1200));
    await desktop.screenshot('build/screenshots/backdrop-clear-night.png');

    // Another scene of the same area: a region change of 2 s.
    await command('east');
    const region = await settled(2);
    expect(region).toMatchObject({ scene: 'shepherds-rest', change: 'region', length: '2', caption: "The Shepherd's Rest" });
    expect(Number(region.took)).toBeGreaterThanOrEqual(2000 - FIRST_STEP);

    // Another area: a walk of 3 s, seen halfway.
    await command('north');
    await desktop.waitForScript('the walk', `return (() => {${REPORT}})()?.transition === 'running'`, WAIT);
    await new Promise((done) => setTimeout(done, 1400));
    await desktop.screenshot('build/screenshots/backdrop-transition.png');
    const walk = await settled(3);
    expect(walk).toMatchObject({ scene: 'dovetide-night', change: 'walk', length: '3', caption: 'Dovetide' });
    expect(Number(walk.took)).toBeGreaterThanOrEqual(3000 - FIRST_STEP);

    // Rooms of the same scene play nothing.
    await command('west');
    await shows('Lamps line the street.');
    await command('climb');
    await shows('Wind whistles round the bell.');
    expect(await report()).toMatchObject({ changes: '3', scene: 'dovetide-night', transition: '' });

    // 2403 to 2322 into another scene is a fall.
    await command('jump');
    const fall = await settled(4);
    expect(fall).toMatchObject({ scene: 'dragon-hoard', change: 'fall', length: '3.6', caption: "The Dragon's Hoard" });
    expect(Number(fall.took)).toBeGreaterThanOrEqual(3600 - FIRST_STEP);

    // A storm over the plains, arrived at by magic.
    await command('storm');
    const magic = await settled(5);
    expect(magic).toMatchObject({ scene: 'long-plains', change: 'magic', length: '4.2' });
    await new Promise((done) => setTimeout(done, 2000));
    await desktop.screenshot('build/screenshots/backdrop-storm.png');

    await command('sleep');
    await shows('You drift off.');
    await new Promise((done) => setTimeout(done, 5000));
    await desktop.screenshot('build/screenshots/backdrop-dream.png');
    await command('wake');
    await shows('You wake.');
    expect((await report())?.failed).toBeUndefined();

    // A light theme takes the layer away.
    await desktop.chord('\uE009', ',');
    await desktop.waitForScript('the settings', `return !!document.querySelector('nav[aria-label="Settings sections"]')`);
    await desktop.click(
      await desktop.element(
        `return [...document.querySelectorAll('nav[aria-label="Settings sections"] button')].find((b) => b.textContent.trim() === 'Appearance')`,
      ),
    );
    await desktop.click(
      await desktop.element(
        `return document.querySelector('[role="radiogroup"][aria-label="Theme"] input[value="daylight"]').closest('label')`,
      ),
    );
    await desktop.waitForScript('the layer gone', `return !document.querySelector('.qm-backdrop')`, WAIT);
  });

  it('goes without a layer that cannot draw, and the game text after the room still shows', async () => {
    play = await playBackdropGame('backdrop', 120_000);
    const { app: desktop, link } = play;
    const report = () => desktop.run<Report | null>(REPORT);
    const shows = (text: string) =>
      desktop.waitForScript(
        'the game text',
        `return document.querySelector('.tab-view:not([style*="none"])').textContent.includes(${JSON.stringify(text)})`,
        WAIT,
      );
    // The game sends the first room once the window is 75 columns wide.
    expect(await desktop.run<number>(SET_COLS, 75)).toBe(75);
    await shows('You stand on the plains.');
    // The module is loaded with a layer that draws; at 75 columns the layer goes again.
    expect(await desktop.run<number>(SET_COLS, 76)).toBe(76);
    await desktop.waitForScript('the layer', reportWhen('r.change'), WAIT);
    expect(await desktop.run<number>(SET_COLS, 75)).toBe(75);
    await desktop.waitForScript('no layer', `return (() => {${REPORT}})() === null`, WAIT);
    // From now on every canvas is refused a context, so the next layer cannot be made.
    await desktop.run(`
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === '2d' || kind === 'bitmaprenderer' ? null : get.call(this, kind, ...rest);
      };`);
    expect(await desktop.run<number>(SET_COLS, 76)).toBe(76);
    await typeCommand(desktop, link, 'east');
    await shows('A shepherd waves.');
    expect(await report()).toBeNull();
  });
});
