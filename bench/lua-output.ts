// Driven by bench/lua-output: for each careless alias, the longest time the desktop page's thread
// was blocked (the widest gap between 10 ms ticks) from typing it until its last error line showed
// and half a second more, and the time until that line showed.
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { GameServer } from '../tests/fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../tests/fixtures/scenarios';
import { Desktop } from '../tests/e2e/support/desktop';
import { testGameHome } from '../tests/e2e/support/test-home';

const ENTER = '\uE007';
const AFTER_MS = 500;
const CASE_LIMIT_MS = 180_000;
const ERRORS = `[...document.querySelectorAll('.tab-view [role="log"] .line.error')].length`;
const START_TICKS = `
clearInterval(window.__qmTick);
window.__qmBlock = { max: 0, last: performance.now() };
window.__qmTick = setInterval(() => {
  const now = performance.now();
  window.__qmBlock.max = Math.max(window.__qmBlock.max, now - window.__qmBlock.last);
  window.__qmBlock.last = now;
}, 10);
return true;`;

/** The alias, what it runs, and the error lines it ends with. */
const CASES: [string, string, number][] = [
  ['echo 1 MB', 'echo(string.rep("x", 1000000))', 1],
  ['echo 4 MB', 'echo(string.rep("x", 4000000))', 1],
  ['echo 16 MB', 'echo(string.rep("x", 16000000))', 1],
  ['echo of a million line breaks', 'echo(string.rep("\\n", 1000000))', 1],
  ['error of 4 MB', 'error(string.rep("E", 4e6))', 2],
  ['69 echoes of 100 KB', 'for i = 1, 69 do echo(string.rep("y", 100000)) end', 1],
  ['timer storm', 'local function f() tempTimer(0, f) tempTimer(0, f) end f()', 2],
];

const game = await GameServer.start({ script: [{ send: [COLOUR_LINES, GAME_PROMPT] }], lifetime: 1_200_000 });
const home = testGameHome(game.ports.tcp, { settings: { welcomed: true, confirmQuit: false } });
const document = JSON.parse(readFileSync(home.saved, 'utf8'));
document.data.profiles[0].automation = {
  aliases: CASES.map(([, send], i) => ({ id: `case${i}`, pattern: `case${i}`, send, lua: true, enabled: true, folder: '' })),
};
writeFileSync(home.saved, JSON.stringify(document));
const app = await Desktop.start({ home: home.home });
try {
  await game.connection(1, 15_000);
  await app.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
  for (const [i, [name, , lines]] of CASES.entries()) {
    const before = await app.run<number>(`return ${ERRORS}`);
    await app.run(START_TICKS);
    const typed = Date.now();
    await app.keys(`case${i}`, ENTER);
    await app.waitForScript(name, `return ${ERRORS} >= ${before + lines}`, CASE_LIMIT_MS);
    const shown = Date.now() - typed;
    await new Promise((done) => setTimeout(done, AFTER_MS));
    const blocked = await app.run<number>('return window.__qmBlock.max');
    console.log(`${name} longest block: ${Math.round(blocked)} ms`);
    console.log(`${name} until shown: ${shown} ms`);
  }
} finally {
  await app.stop();
  await game.close();
  rmSync(home.home, { recursive: true, force: true });
}
