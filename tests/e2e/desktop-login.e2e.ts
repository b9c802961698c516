// Auto-login in the real app, with the session's real Secret Service and the test game: a saved
// character logs in by itself without its password showing anywhere, a rejected password is tried
// once, a login typed by hand is offered for saving, and a lookup that answers late sends nothing.
import { afterEach, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { GameServer, type GameConnection } from '../fixtures/game-server';
import { OPENING } from '../fixtures/scenarios';
import { negotiation, prompt } from '../fixtures/script';
import { Desktop } from './support/desktop';
import { testGameHome, type TestHome } from './support/test-home';

const TITLE = 'Quillmere Mud Client';
const ENTER = '\uE007';
const ECHO = 1;
const LOGIN = { name: 'known\\?', password: '^Password:', wrongPassword: 'Wrong password', loggedIn: '^Welcome back' };
const REJECTED_TEXT = 'The saved password was rejected. Auto-login is paused until you change it: + › Edit, or Settings › Characters.';
const SHOWN_LOG = `document.querySelector('.tab-view [role="log"]')`;
const INPUT = `document.querySelector('[aria-label="Command input"]')`;

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

/** A home whose "Test MUD" watches the test game's login, with these characters; the Connect dialog opens at launch. */
function loginHome(characters: { id: string; name: string; connectAtLaunch: boolean; autoLogin?: boolean }[]): TestHome {
  return testGameHome(game!.ports.tcp, {
    settings: { welcomed: true, confirmQuit: false, showPickerAtLaunch: true },
    characters,
    profile: { login: LOGIN },
  });
}

const ANN = [{ id: 'ann', name: 'Ann', connectAtLaunch: false, autoLogin: true }];

/** Starts the app on the home and stores Ann's password in the Secret Service. */
async function startWithPassword(home: TestHome, password: string): Promise<Desktop> {
  const desktop = await Desktop.start({ home: home.home });
  expect(await desktop.invoke('secret_set', { account: 'testmud/ann', password })).toEqual({ ok: null });
  return desktop;
}

/** Clicks a button on Test MUD's card of the Connect dialog by its text, once the dialog shows. */
async function pickerButton(desktop: Desktop, text: string): Promise<void> {
  const find = `return [...document.querySelectorAll('[data-testid="connect-picker"] [aria-label="Test MUD"] button')].find((b) => b.textContent.trim() === ${JSON.stringify(text)}) ?? null`;
  await desktop.waitForScript('the Connect dialog', find);
  await desktop.click(await desktop.element(find));
}

const shown = (desktop: Desktop, what: string, text: string) =>
  desktop.waitForScript(what, `return ${SHOWN_LOG}?.textContent.includes(${JSON.stringify(text)})`);

/** Test MUD's characters as saved. */
const savedCharacters = (home: TestHome): { id: string; name: string; passwordRejected?: boolean }[] =>
  JSON.parse(readFileSync(home.saved, 'utf8')).data.profiles.find((profile: { id: string }) => profile.id === 'testmud').characters;

const typedLines = (link: GameConnection) => link.records.flatMap((record) => (record.kind === 'line' ? [record.text] : []));

/** Every regular file under the folder. */
function filesUnder(folder: string): string[] {
  return readdirSync(folder, { recursive: true, encoding: 'utf8' })
    .map((name) => join(folder, name))
    .filter((path) => statSync(path).isFile());
}

/** Closes the window as its close button does and waits for the app to end. */
async function quit(desktop: Desktop): Promise<void> {
  execFileSync('python3', ['tests/e2e/support/close-window.py', TITLE]);
  expect(await desktop.exitCode()).toBe(0);
}

describe('auto-login in the desktop app', () => {
  it('logs a saved character in by itself; its password is in no output, page or file', async () => {
    const password = 'Kept-in-the-keyring-7';
    game = await GameServer.start({ script: 'login', lifetime: 110_000 });
    const home = loginHome(ANN);
    app = await startWithPassword(home, password);
    await pickerButton(app, 'Connect');
    const link = await game.connection(1);
    await link.next({ kind: 'line', text: password });
    await shown(app, 'the game after the login', 'Welcome back.');
    await app.waitForScript('the input back to text', `return ${INPUT}?.type === 'text'`);
    await app.keys('look', ENTER);
    await link.next({ kind: 'line', text: 'look' });
    await shown(app, 'the answer', 'You said: look');
    expect(typedLines(link)).toEqual(['Ann', password, 'look']);
    const page = await app.run<string>(
      `return document.documentElement.outerHTML + [...document.querySelectorAll('input, textarea')].map((field) => field.value).join('\\n')`,
    );
    expect(page).not.toContain(password);
    await quit(app);
    const history = readFileSync(join(home.folder, 'history.json'), 'utf8');
    expect(history).toContain('look');
    for (const file of filesUnder(home.home)) expect(readFileSync(file, 'latin1'), file).not.toContain(password);
  });

  it('takes a rejected password once, and neither sends again nor reconnects', async () => {
    game = await GameServer.start({
      script: [
        { send: [OPENING, prompt('By what name are you known? ')] },
        { expect: { kind: 'line' } },
        { send: [negotiation('WILL', ECHO), prompt('Password: ')] },
        { expect: { kind: 'line' } },
        { send: [negotiation('WONT', ECHO), '\r\nWrong password.\r\n', prompt('By what name are you known? ')] },
        { wait: 1500 },
        { send: prompt('Password: ') },
        { wait: 1500 },
        { close: 'end' },
      ],
      lifetime: 110_000,
    });
    const home = loginHome(ANN);
    app = await startWithPassword(home, 'not-this-one');
    await pickerButton(app, 'Connect');
    const link = await game.connection(1);
    await shown(app, 'the rejection', REJECTED_TEXT);
    await link.waitClosed(10_000);
    await new Promise((done) => setTimeout(done, 3000));
    expect(typedLines(link)).toEqual(['Ann', 'not-this-one']);
    expect(game.connections).toHaveLength(1);
    await expect.poll(() => savedCharacters(home)[0].passwordRejected, { timeout: 5000 }).toBe(true);
  });

  it('offers to save a login typed by hand, and saving creates the character and its secret', async () => {
    game = await GameServer.start({ script: 'login', lifetime: 110_000 });
    const home = loginHome([]);
    app = await Desktop.start({ home: home.home });
    const desktop = app;
    await pickerButton(desktop, 'Connect without a character');
    const link = await game.connection(1);
    await shown(desktop, 'the name prompt', 'By what name are you known?');
    await desktop.keys('Zed', ENTER);
    await link.next({ kind: 'line', text: 'Zed' });
    await shown(desktop, 'the password prompt', 'Password:');
    await desktop.waitForScript('a password field', `return ${INPUT}?.type === 'password'`);
    await desktop.keys('zed pass', ENTER);
    await link.next({ kind: 'line', text: 'zed pass' }, { timeout: 10_000 });
    const offer = await desktop.waitForScript<string>(
      'the save offer',
      `return document.querySelector('[aria-label="Save this login"]')?.textContent.trim()`,
    );
    expect(offer).toMatch(/^Save Zed for auto-login\?/);
    expect(await desktop.run<string>(`return ${INPUT}.type`)).toBe('text');
    await desktop.click(await desktop.element(`return document.querySelector('[aria-label="Save this login"] .btn.primary')`));
    await expect.poll(() => savedCharacters(home)[0]?.name, { timeout: 5000 }).toBe('Zed');
    const id = savedCharacters(home)[0].id;
    expect(await desktop.invoke('secret_get', { account: `testmud/${id}` })).toEqual({ ok: 'zed pass' });
  });

  it('sends nothing when the password lookup answers after the player typed it', async () => {
    game = await GameServer.start({ script: 'login', lifetime: 110_000 });
    const home = loginHome(ANN);
    app = await startWithPassword(home, 'the-late-one');
    const desktop = app;
    // The host's answer to the lookup is held back until the test lets it through.
    await desktop.run(`
      const proto = Object.getPrototypeOf(window.webkit.messageHandlers.qm);
      const post = proto.postMessage;
      let release;
      const released = new Promise((done) => (release = done));
      window.qmRelease = release;
      proto.postMessage = function (message) {
        const reply = post.call(this, message);
        if (message.cmd !== 'secret_get') return reply;
        window.qmAsked = true;
        return reply.then((value) => released.then(() => value));
      };
      return true;`);
    await pickerButton(desktop, 'Connect');
    const link = await game.connection(1);
    await desktop.waitForScript('the lookup', 'return window.qmAsked === true');
    await desktop.waitForScript('a password field', `return ${INPUT}?.type === 'password'`);
    await desktop.keys('typed by hand', ENTER);
    await link.next({ kind: 'line', text: 'typed by hand' });
    await shown(desktop, 'the game after the login', 'Welcome back.');
    await desktop.run('window.qmRelease(); return true;');
    await new Promise((done) => setTimeout(done, 1500));
    expect(typedLines(link)).toEqual(['Ann', 'typed by hand']);
  });
});
