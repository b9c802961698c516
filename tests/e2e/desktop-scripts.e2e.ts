// Lua in the desktop app as a player meets it, against the test game over TCP: an action that
// recolours and rewrites a tell, a GMCP handler that echoes the hit points, an alias that sends
// GMCP and one that sets a one-second timer.
import { afterEach, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import { GameServer } from '../fixtures/game-server';
import { Desktop } from './support/desktop';
import { LUA_AUTOMATION, TELL_LINE, type TellLine } from './support/lua-game';
import { testGameHome } from './support/test-home';

const ENTER = '\uE007';
const SCRIPT_LINES = `return [...document.querySelectorAll('.tab-view [role="log"] .line.script')].map((line) => line.textContent)`;

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

/** A fresh home whose test game profile carries the Lua automation. */
function luaHome(port: number): string {
  return testGameHome(port, { profile: { automation: LUA_AUTOMATION } }).home;
}

describe('Lua in the desktop app', () => {
  it('edits a tell, echoes GMCP hit points, sends GMCP and runs a one-second timer', async () => {
    game = await GameServer.start({ script: 'lua', lifetime: 110_000 });
    app = await Desktop.start({ home: luaHome(game.ports.tcp) });
    const desktop = app;
    const link = await game.connection(1, 15_000);

    await desktop.waitForScript('the hit points echoed', `${SCRIPT_LINES}.includes('hp is 42')`, 15_000);
    const tell = await desktop.run<TellLine | null>(TELL_LINE);
    expect(tell?.text).toBe("BOB tells you 'hi'");
    const bob = tell?.spans.find(([text]) => text === 'BOB');
    expect(bob?.[1]).toBe('var(--ansi-9)');
    expect(bob?.[2]).not.toBe(tell?.colour);
    mkdirSync('build/screenshots', { recursive: true });
    await desktop.screenshot('build/screenshots/lua-tell-desktop.png');

    await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
    await desktop.keys('ping', ENTER);
    expect(await link.next({ kind: 'gmcp', package: 'Core.Ping' })).toMatchObject({ data: '{}' });

    await desktop.keys('later');
    const typed = Date.now();
    await desktop.keys(ENTER);
    const look = await link.next({ kind: 'line', text: 'look' }, { timeout: 5000 });
    expect(look.at - typed).toBeGreaterThanOrEqual(900);
    expect(look.at - typed).toBeLessThan(2500);
  });
});
