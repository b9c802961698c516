// Careless Lua in the desktop app, typed as a player would against the test game: a worker killed
// in the middle of a C call keeps the storage that earlier aliases changed, output too big for the
// page is cut with one line saying so, and a timer storm leaves one counted error line and a
// restart line saying why.
import { afterEach, describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop } from './support/desktop';
import { testGameHome, type TestHome } from './support/test-home';

const ENTER = '\uE007';
const LOG = `document.querySelector('.tab-view [role="log"]')`;
const linesOf = (kind: string) => `[...${LOG}.querySelectorAll('.line.${kind}')].map((line) => line.textContent)`;

const ALIASES = [
  { id: 'inc', pattern: 'inc', send: 'storage.n = (storage.n or 0) + 1 echo("n=" .. storage.n)' },
  { id: 'hang', pattern: 'hang', send: 'local s = string.rep("a", 30000) .. "x" string.find(s, ".-.-.-.-.-b")' },
  { id: 'show', pattern: 'show', send: 'echo("n is " .. tostring(storage.n))' },
  { id: 'wide', pattern: 'wide', send: 'echo(string.rep("x", 4000000))' },
  { id: 'tall', pattern: 'tall', send: 'echo(string.rep("\\n", 1000000))' },
  { id: 'loud', pattern: 'loud', send: 'error(string.rep("E", 4e6))' },
  { id: 'storm', pattern: 'storm', send: 'local function f() tempTimer(0, f) tempTimer(0, f) end f()' },
].map((alias) => ({ ...alias, enabled: true, folder: '', lua: true }));

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

/** A home where Ann connects at launch, her profile carrying the aliases. */
function aliasHome(port: number): TestHome {
  return testGameHome(port, { settings: { welcomed: true, confirmQuit: false }, profile: { automation: { aliases: ALIASES } } });
}

const savedStorage = (home: TestHome): string | undefined =>
  JSON.parse(readFileSync(home.saved, 'utf8')).data.profiles.find((found: { id: string }) => found.id === 'testmud').characters[0].storage;

/** The app connected to the game, its command input focused. */
async function connected(): Promise<{ desktop: Desktop; home: TestHome }> {
  game = await GameServer.start({ script: [{ send: [COLOUR_LINES, GAME_PROMPT] }], lifetime: 110_000 });
  const home = aliasHome(game.ports.tcp);
  const desktop = (app = await Desktop.start({ home: home.home }));
  await game.connection(1, 15_000);
  await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
  return { desktop, home };
}

async function type(desktop: Desktop, command: string): Promise<void> {
  await desktop.keys(command, ENTER);
}

describe('careless Lua in the desktop app', () => {
  it('keeps what three aliases counted in storage when the next one hangs in a C call', async () => {
    const { desktop, home } = await connected();
    for (const n of [1, 2, 3]) {
      await type(desktop, 'inc');
      await desktop.waitForScript(`n=${n}`, `return ${linesOf('script')}.includes('n=${n}')`);
    }
    // A write of storage that comes soon after the last one waits a moment (ten times what the
    // last took, longer on a loaded machine); one that a hang overtakes is lost, as no player types
    // that fast. The count has reached the page, and its save, before the hang.
    await expect.poll(() => savedStorage(home), { timeout: 5000 }).toBe('{["n"]=3}');
    await type(desktop, 'hang');
    await desktop.waitForScript('the restart', `return ${linesOf('error')}.some((text) => text.includes('so Lua was restarted.'))`, 10_000);
    expect((await desktop.run<string[]>(`return ${linesOf('error')}`)).at(-1)).toBe(
      "A script ran too long (it was stuck where the time limit couldn't stop it), so Lua was restarted.",
    );
    await expect.poll(() => savedStorage(home), { timeout: 5000 }).toBe('{["n"]=3}');
    await type(desktop, 'show');
    await desktop.waitForScript('the count after the restart', `return ${linesOf('script')}.includes('n is 3')`, 10_000);
  });

  it('cuts a 4 MB echo, a million line breaks and a 4 MB error, saying so once each', async () => {
    const { desktop } = await connected();
    // Older chunks are kept as markup, so only the newest lines are read back.
    const newest = (kind: string, n: number) => desktop.run<string[]>(`return ${linesOf(kind)}.slice(-${n})`);
    const typedUntil = async (alias: string, text: string) => {
      await type(desktop, alias);
      await desktop.waitForScript(alias, `return ${linesOf('error')}.at(-1) === ${JSON.stringify(text)}`, 30_000);
    };
    await typedUntil('wide', 'Lua error in alias "wide": printed a line longer than 16,384 characters, so it was cut short');
    expect(await newest('script', 1)).toEqual(['x'.repeat(16_384)]);
    await typedUntil('tall', 'Lua error in alias "tall": printed more than 2,000 lines or 100,000 characters at once, so the rest was cut');
    expect(await newest('script', 2)).toEqual(['', '']);
    await typedUntil('loud', 'Lua error in alias "loud": printed a line longer than 16,384 characters, so it was cut short');
    expect((await newest('error', 2))[0]).toBe(`Lua error in alias "loud", line 1: ${'E'.repeat(16_384)}`);
    // The page still answers a typed command at once.
    await type(desktop, 'inc');
    await desktop.waitForScript('the next alias', `return ${linesOf('script')}.includes('n=1')`);
  });

  // How soon the storm passes the timers' output limit depends on how fast this machine fires them
  // (a loaded one may never pass it), so the restart itself is the bridge's unit tests' to show.
  it('counts a timer storm on one error line, keeps the game lines, and a restart says it printed too much', async () => {
    const { desktop } = await connected();
    await type(desktop, 'storm');
    const counted = `return ${linesOf('error')}.some((text) => /repeated (\\d{1,3},)*\\d{3} times/.test(text))`;
    await desktop.waitForScript('a hundred repeats counted', counted, 20_000);
    const errors = await desktop.run<string[]>(`return ${linesOf('error')}`);
    expect(errors[0]).toMatch(
      /^Lua error in alias "storm", line 1: too many tempTimers are waiting \(500 at most\) \(repeated [\d,]+ times\)$/,
    );
    expect(errors.slice(1)).toEqual(
      errors.length > 1 ? ['A script printed too much (its timers made more than 2,000 lines in 2 seconds), so Lua was restarted.'] : [],
    );
    // The game's lines are still in the scrollback.
    expect(
      await desktop.run<number>(`return ${LOG}.querySelectorAll('.line:not(.error):not(.system):not(.script)').length`),
    ).toBeGreaterThan(0);
  });
});
