// The profile editor in the real desktop app with the real Secret Service: a MUD added by host and
// port, a character with a password, both still there after a restart. Connecting the new profile
// needs the tab, which comes later.
import { afterEach, describe, expect, it } from 'vitest';
import { mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { randomUUID } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { GameServer } from '../fixtures/game-server';
import { Desktop, KEYS } from './support/desktop';

const APP_IDENTIFIER = 'org.quillmere.Quillmere';
const MUD_NAME = 'Test game';

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  app = null;
  await game?.close();
  game = null;
});

interface SavedProfile {
  id: string;
  name: string;
  connection: unknown;
  characters: { id: string; name: string; autoLogin: boolean }[];
}

// Page-side finders: a button by its text (within a list row when given), a field by its label (within a character's group when
// given), the label of the focused control.
const FINDERS = `
  // The editor opens over the Connect dialog; it is the dialog named by its heading.
  const EDITOR = '[role="dialog"][aria-labelledby]';
  function findButton(text, row) {
    const scope = row ? document.querySelector('section[aria-label="' + row + '"]') : document;
    return [...(scope?.querySelectorAll('button') ?? [])].find((b) => b.textContent.trim() === text) ?? null;
  }
  function findField(label, group) {
    const scope = group ? document.querySelector('[role="group"][aria-label="' + group + '"]') : document.querySelector(EDITOR);
    const found = [...(scope?.querySelectorAll('label') ?? [])].find((l) => l.querySelector('span')?.textContent.trim() === label);
    return found?.querySelector('input') ?? null;
  }
  function focused() {
    const a = document.activeElement;
    return a?.closest('label')?.querySelector('span')?.textContent.trim() ?? a?.textContent.trim() ?? null;
  }
  function dialogName() {
    const dialog = document.querySelector(EDITOR);
    return dialog ? document.getElementById(dialog.getAttribute('aria-labelledby'))?.textContent ?? null : null;
  }`;
const button = (desktop: Desktop, text: string, row: string | null = null) =>
  desktop.element(`${FINDERS} return findButton(arguments[0], arguments[1]);`, text, row);
const field = (desktop: Desktop, label: string, group: string | null = null) =>
  desktop.element(`${FINDERS} return findField(arguments[0], arguments[1]);`, label, group);
const waitFocused = (desktop: Desktop, label: string) =>
  desktop.waitForScript(`the focus on ${label}`, `${FINDERS} return focused() === ${JSON.stringify(label)};`);
const waitDialog = (desktop: Desktop, name: string | null) =>
  desktop.waitForScript(`the dialog ${name}`, `${FINDERS} return dialogName() === ${JSON.stringify(name)};`);

async function savedProfile(desktop: Desktop): Promise<SavedProfile> {
  return desktop.waitForScript<SavedProfile>(
    'the saved profile',
    `return window.webkit.messageHandlers.qm.postMessage({ cmd: 'profiles_load', args: {} })
       .then((document) => document?.profiles?.find((p) => p.name === ${JSON.stringify(MUD_NAME)}) ?? null)`,
  );
}

/** MUDs are edited from the Connect dialog, which opens at launch only when no character connects by itself. */
async function openConnect(desktop: Desktop): Promise<void> {
  const connect = 'document.querySelector(\'[role="dialog"][aria-label="Connect"]\')';
  if (!(await desktop.run<boolean>(`return !!${connect}`))) {
    await desktop.click(await desktop.element('return document.querySelector(\'[aria-label="New connection"]\')'));
  }
  // The dialog takes the focus as it opens; the editor gives it back there when it closes.
  await desktop.waitForScript('the Connect dialog focused', `return !!${connect}?.contains(document.activeElement)`);
}

async function started(home: string): Promise<Desktop> {
  const desktop = await Desktop.start({ home });
  await desktop.waitForScript('the store to load', 'return !!document.querySelector(\'[data-testid="store-loaded"]\')');
  return desktop;
}

describe('the profile editor in the desktop app', () => {
  it('adds a MUD by host and port with a character whose password survives a restart', async () => {
    game = await GameServer.start({ script: 'silent', lifetime: 110_000 });
    const home = mkdtempSync(join(tmpdir(), 'qm-home-'));
    const password = `pw-${randomUUID()}-ünï`;

    app = await started(home);
    await openConnect(app);
    await app.click(await button(app, 'Add another MUD'));
    await waitDialog(app, 'Add a MUD');
    await waitFocused(app, 'MUD name');

    const name = await field(app, 'MUD name');
    await app.clear(name);
    await app.type(name, MUD_NAME);
    await app.type(await field(app, 'Host'), game.host);
    const port = await field(app, 'Port');
    await app.clear(port);
    await app.type(port, String(game.ports.tcp));
    await app.click(await button(app, 'Add character'));
    // By keyboard: the new character's name has the focus, Tab goes on to its password.
    await waitFocused(app, 'Name');
    await app.keys('Ann', KEYS.tab);
    await waitFocused(app, 'Password');
    await app.keys(password);
    mkdirSync('build/screenshots', { recursive: true });
    await app.screenshot('build/screenshots/profile-editor.png');
    await app.click(await button(app, 'Save'));
    await waitDialog(app, null);

    const profile = await savedProfile(app);
    expect(profile.connection).toEqual({ kind: 'telnet', host: '127.0.0.2', port: game.ports.tcp, tls: false });
    expect(profile.characters.map((c) => [c.name, c.autoLogin])).toEqual([['Ann', true]]);
    const account = `${profile.id}/${profile.characters[0].id}`;
    expect(await app.invoke('secret_get', { account })).toEqual({ ok: password });
    const file = readFileSync(join(home, '.config', APP_IDENTIFIER, 'profiles.json'), 'utf8');
    expect(file.includes(password)).toBe(false);
    await app.stop();

    app = await started(home);
    expect((await savedProfile(app)).characters[0].id).toBe(profile.characters[0].id);
    expect(await app.invoke('secret_get', { account })).toEqual({ ok: password });
    await openConnect(app);
    await app.click(await button(app, 'Edit', MUD_NAME));
    await waitDialog(app, `Edit ${MUD_NAME}`);
    expect(
      await app.run(`${FINDERS} const input = findField('Password', 'Ann'); return [input.value, input.placeholder, input.autocomplete];`),
    ).toEqual(['', 'Saved (leave blank to keep)', 'new-password']);
    // Unchanged, Escape closes at once and the focus goes back to the button that opened it.
    await app.keys(KEYS.escape);
    await waitDialog(app, null);
    await waitFocused(app, 'Edit');
  });
});
