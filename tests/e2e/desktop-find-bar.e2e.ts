// The find bar over the built-in game's output in the real app: filling the pane and opening the bar
// send the game no new window size, the zone's caption stays in sight, and a match in the oldest, a
// middle or the newest line, each at the right end of its row, never lies under the bar.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { GAME_PROMPT } from '../fixtures/scenarios';
import { gmcp, negotiation } from '../fixtures/script';
import { Desktop, KEYS } from './support/desktop';
import { testGameHome } from './support/test-home';

const [NAWS, GMCP] = [31, 201];
const WAIT = 20_000;
const SCROLLBACK_LINES = 80;

let game: GameServer;
let app: Desktop;
let link: GameConnection;

const LOG = `document.querySelector('.tab-view:not([style*="none"]) .pane')`;
/** The box of a page element or range as [left, top, right, bottom]. */
const BOX = (target: string) => `(() => { const r = ${target}.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })()`;
const BAR = `document.querySelector('[role="search"]')`;
const CAPTION = `document.querySelector('.tab-view:not([style*="none"]) .qm-zone')`;
/** The match the find bar shows. */
const MATCH = `[...CSS.highlights.get('qm-find')][0]`;

/** Whether two boxes share any area. */
const overlap = ([[l1, t1, r1, b1], [l2, t2, r2, b2]]: number[][]) => l1 < r2 && l2 < r1 && t1 < b2 && t2 < b1;
/** The widths the game was told, in order. */
const toldWidths = () => link.records.flatMap((record) => (record.kind === 'naws' ? [record.cols] : []));

beforeAll(async () => {
  game = await GameServer.start({
    script: [{ send: [negotiation('WILL', GMCP), negotiation('DO', NAWS)] }, { respond: 'echo', prompt: GAME_PROMPT }],
    lifetime: 110_000,
  });
  // At a small font the connection's two notes leave the first game line under the bar.
  const { home } = testGameHome(game.ports.tcp, {
    profile: { id: 'dovetide', name: 'Dovetide' },
    settings: { welcomed: true, appearance: { fontSize: 12 } },
  });
  app = await Desktop.start({ home });
  link = await game.connection(1, WAIT);
  const size = (await link.next({ kind: 'naws' }, { timeout: WAIT })) as { cols: number };
  await link.next({ kind: 'gmcp', package: 'Core.Supports.Set', data: /Dovetide\.Background 1/ }, { timeout: WAIT });
  // Each marked line fills its row exactly, the mark at its right end, where the bar lies.
  const row = (mark: string) => `${'.'.repeat(size.cols - mark.length - 1)} ${mark}\r\n`;
  const lines = Array.from({ length: SCROLLBACK_LINES }, (_, n) => (n === SCROLLBACK_LINES / 2 ? row('middle') : `Line ${n}.\r\n`));
  await link.send([
    gmcp('Dovetide.Background.Sky', { hour: 21, sun: 'night', sky: 'clear', snow: false }),
    gmcp('Dovetide.Background.Room', { area: 'longplains', vnum: 5001, title: 'A Grassy Track' }),
    row('oldest'),
    ...lines,
    row('newest'),
    GAME_PROMPT,
  ]);
  await app.waitForScript('the caption', `return ${CAPTION}?.style.opacity === '1'`, WAIT);
  mkdirSync('build/screenshots', { recursive: true });
});

afterAll(async () => {
  await app?.stop();
  await game?.close();
});

describe('the find bar over the output in the desktop app', () => {
  // Under Xvfb the view paints on the CPU, where its scroll bars are the classic ones that take room.
  it('told the game one width: the scroll bar had its room before the text filled the pane', async () => {
    const widths = toldWidths();
    expect(new Set(widths).size, `widths ${widths.join(', ')}`).toBe(1);
    expect(await app.run<number>(`const pane = ${LOG}; return pane.offsetWidth - pane.clientWidth`), 'the scroll bar').toBeGreaterThan(0);
  });

  it('keeps the window size and the newest line in sight, and moves the caption out from under it', async () => {
    const told = toldWidths().length;
    await app.chord('\uE009', 'f');
    await app.waitForScript('the find bar', `return document.activeElement?.getAttribute('aria-label') === 'Find in the text'`);
    const barAndCaption = () => app.run<number[][]>(`return [${BOX(BAR)}, ${BOX(CAPTION)}]`);
    await expect.poll(async () => overlap(await barAndCaption())).toBe(false);
    const below = await app.run<number>(`const pane = ${LOG}; return pane.scrollHeight - pane.scrollTop - pane.clientHeight`);
    expect(below, 'text below the pane').toBeLessThan(4);
    await app.screenshot('build/screenshots/desktop-find-bar.png');
    await app.keys(KEYS.escape);
    // Longer than a resize takes to reach the game.
    await new Promise((done) => setTimeout(done, 1000));
    expect(toldWidths()).toHaveLength(told);
  });

  it.each(['oldest', 'middle', 'newest'])('shows a match at the right end of the %s line clear of the bar', async (mark) => {
    await app.chord('\uE009', 'f');
    const field = await app.element(`return ${BAR}.querySelector('input')`);
    await app.type(field, mark);
    await app.waitForScript('the match', `return ${BAR}.querySelector('.count').textContent === '1 of 1'`);
    const boxes = await app.run<number[][]>(`return [${BOX(BAR)}, ${BOX(MATCH)}]`);
    expect(boxes[1][3], 'the match shows').toBeLessThanOrEqual(await app.run<number>(`return ${BOX(LOG)}[3]`));
    await app.screenshot(`build/screenshots/desktop-find-${mark}.png`);
    expect(overlap(boxes), `bar, match: ${JSON.stringify(boxes)}`).toBe(false);
    await app.keys(KEYS.escape);
  });
});
