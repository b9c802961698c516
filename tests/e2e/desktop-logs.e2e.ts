// Game logs in the real app: a saved character plays the test game with text and HTML logs on; the
// day's files appear in the Documents folder, and the HTML log opened in chromium looks like the
// output view did.
import { afterEach, describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContext } from 'playwright-core';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { negotiation } from '../fixtures/script';
import { launchBrowser } from './support/browser';
import { Desktop } from './support/desktop';
import { testGameHome } from './support/test-home';

const KEY = { enter: '\uE007', control: '\uE009', shift: '\uE008' };
const HOSTILE = '<script>document.title="pwned"</script><img src=x onerror="document.title=\'pwned\'"> & done';
const LOG_FILE = /^Test MUD Ann \d{4}-\d\d-\d\d\.(txt|html)$/;

let app: Desktop | null = null;
let game: GameServer | null = null;
let browser: BrowserContext | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  await browser?.close();
  app = null;
  game = null;
  browser = null;
});

/** A fresh home with one character that connects at launch, logging on, and a logs folder holding an old day. */
function homeFor(port: number, settings: Record<string, unknown>): { home: string; logs: string } {
  const { home } = testGameHome(port, { settings: { welcomed: true, ...settings } });
  return { home, logs: join(home, 'Documents', 'Quillmere', 'logs') };
}

const SHOWN_LOG = `document.querySelector('.tab-view [role="log"]')`;
/** Every span of the game's lines: its text and its colours as drawn. */
const SPAN_COLOURS = `return [...document.querySelectorAll('.line span')].map((span) => {
  const style = getComputedStyle(span);
  return [span.textContent, style.color, style.backgroundColor];
})`;

function logFiles(logs: string): Record<'txt' | 'html', string> {
  const found: Record<string, string> = {};
  for (const name of readdirSync(logs)) {
    const match = LOG_FILE.exec(name);
    if (match) found[match[1]] = join(logs, name);
  }
  return found as Record<'txt' | 'html', string>;
}

describe('game logs in the desktop app', () => {
  it("writes the day's text and HTML logs as the output view showed them", async () => {
    game = await GameServer.start({ script: [{ send: [COLOUR_LINES, `${HOSTILE}\r\n`, GAME_PROMPT] }], lifetime: 110_000 });
    const { home, logs } = homeFor(game.ports.tcp, { logging: true, htmlLogs: true, logDays: 30 });
    mkdirSync(logs, { recursive: true });
    writeFileSync(join(logs, 'Test MUD Ann 2000-01-01.txt'), 'long ago\r\n');
    writeFileSync(join(logs, 'notes.txt'), 'mine\r\n');
    app = await Desktop.start({ home });
    const desktop = app;
    const link = await game.connection(1);
    await desktop.waitForScript('coloured text', `return !!${SHOWN_LOG}?.querySelector('span.nf1')`);
    await desktop.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);

    // Old days go at launch; files that are no dated log stay.
    await expect.poll(() => existsSync(join(logs, 'Test MUD Ann 2000-01-01.txt')), { timeout: 5000 }).toBe(false);
    expect(readFileSync(join(logs, 'notes.txt'), 'utf8')).toBe('mine\r\n');

    // The protocol trace is shown, never logged; a password command's echo is masked.
    await desktop.chord(KEY.control, KEY.shift, 'd');
    await link.send(negotiation('WILL', 201));
    await desktop.waitForScript('a trace line', `return !!${SHOWN_LOG}?.querySelector('.line.debug')`);
    await desktop.keys('password oldpw newpw', KEY.enter);
    await link.next({ kind: 'line', text: 'password oldpw newpw' });
    await desktop.waitForScript('the masked echo', `return ${SHOWN_LOG}?.querySelector('.echo')?.textContent === '********'`);
    await new Promise((done) => setTimeout(done, 600));

    const files = logFiles(logs);
    const text = readFileSync(files.txt, 'utf8');
    expect(text.replace(/\r\n/g, '')).not.toMatch(/[\r\n]/);
    expect(text.split('\r\n').slice(0, 8)).toEqual([
      'Connecting to Test MUD\u2026',
      'Connected to Test MUD.',
      'The Quillmere Test Game',
      'red green yellow blue magenta cyan white',
      'bright red bright blue underlined',
      'orange (256 colours) on navy true colour',
      'Caf\u00e9 na\u00efve \u2014 \u00ab\u2009\u4e16\u754c\u2009\u00bb \ud83d\udc09',
      HOSTILE,
    ]);
    expect(text).toContain('<100hp 80mv> ********\r\n');
    expect(text).not.toMatch(/oldpw|\u2190|\u2192/);
    expect(text.endsWith('\r\n')).toBe(true);

    // Ten lines within 100 ms reach the host as one append per file.
    await desktop.run(`
      // Appends travel as posts to the app's own scheme: watch them there.
      const post = window.fetch;
      window.qmAppends = [];
      window.fetch = function (url, init) {
        if (String(url).endsWith('/__qm/ipc/log_append')) window.qmAppends.push(JSON.parse(init.body).file);
        return post.call(this, url, init);
      };
      return true;`);
    for (let i = 0; i < 10; i++) {
      await link.send(`burst line ${i}\r\n`);
      await new Promise((done) => setTimeout(done, 5));
    }
    await desktop.waitForScript('the burst shown', `return ${SHOWN_LOG}?.textContent.includes('burst line 9')`);
    await new Promise((done) => setTimeout(done, 600));
    const appends = await desktop.run<string[]>('return window.qmAppends');
    expect(appends.map((file) => file.replace(/ \d{4}-\d\d-\d\d/, ''))).toEqual(['Test MUD Ann.txt', 'Test MUD Ann.html']);
    expect(readFileSync(files.txt, 'utf8')).toContain(Array.from({ length: 10 }, (_, i) => `burst line ${i}\r\n`).join(''));

    // The HTML log has one head, and draws every span in the colours the view drew it.
    const html = readFileSync(files.html, 'utf8');
    expect(html.match(/<!doctype html>/g)).toHaveLength(1);
    expect(
      html
        .split('\n')
        .filter((line) => line.startsWith('<div'))
        .every((line) => line.endsWith('</div>')),
    ).toBe(true);
    const shownColours = await desktop.run<string[][]>(SPAN_COLOURS);
    mkdirSync('build/screenshots', { recursive: true });
    await desktop.screenshot('build/screenshots/game-log-app.png');
    browser = await launchBrowser({ viewport: { width: 900, height: 600 } });
    const page = await browser.newPage();
    await page.goto(`file://${files.html}`);
    await page.screenshot({ path: 'build/screenshots/game-log-html.png' });
    const loggedColours = await page.evaluate(`(() => { ${SPAN_COLOURS} })()`);
    expect(loggedColours).toEqual(shownColours);
    expect(shownColours.find(([text]) => text === 'red ')?.[1]).toBe('rgb(210, 106, 106)');
    // One line under the other, as in the view, with no blank line between.
    const steps = await page.evaluate(
      `[...document.querySelectorAll('.line')].filter((line) => line.textContent.startsWith('burst')).map((line, i, all) => i ? line.getBoundingClientRect().top - all[i - 1].getBoundingClientRect().top : 0).slice(1)`,
    );
    expect(steps).toEqual(Array(9).fill(expect.closeTo(19.6, 0)));
    expect(await page.evaluate(`[document.title, document.querySelectorAll('script, img').length]`)).toEqual(['', 0]);
    expect(
      await page.evaluate(`[...document.querySelectorAll('.line')].some((line) => line.textContent === ${JSON.stringify(HOSTILE)})`),
    ).toBe(true);
  });

  it('tells the player once when the log cannot be written', async () => {
    game = await GameServer.start({ script: [{ send: ['First line.\r\n'] }], lifetime: 110_000 });
    const { home } = homeFor(game.ports.tcp, { logging: true });
    // A file where the Documents folder should be: no log folder can be made.
    writeFileSync(join(home, 'Documents'), 'in the way');
    app = await Desktop.start({ home });
    const link = await game.connection(1);
    const notices = `return [...document.querySelectorAll('.line.system')].map((line) => line.textContent).filter((text) => text.startsWith("Couldn't write the log"))`;
    await app.waitForScript('the notice', `${notices}.length > 0`);
    await link.send('Second line.\r\n');
    await new Promise((done) => setTimeout(done, 1200));
    expect(await app.run(notices)).toEqual(["Couldn't write the log: Not a directory (os error 20)"]);
  });
});
