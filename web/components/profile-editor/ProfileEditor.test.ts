// @vitest-environment happy-dom
import { cleanup, fireEvent, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { tick } from 'svelte';
import { builtInLoginPatterns, builtInProfile, newProfile, type LoginPatterns } from '../../core/profiles/profiles';
import { button, character, characterGroup, copy, errorText, field, mud, openEditor, save, secretCalls, type } from './editor-test-support';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const PATTERN_FAULT = (label: string) => `The "${label}" pattern isn't valid, or repeats a group that itself repeats, like (a+)+.`;

interface Case {
  name?: string;
  websocket?: string;
  host?: string;
  port?: string;
  patterns?: Partial<LoginPatterns>;
  characters?: string[];
}

describe('the save checks', () => {
  it.each<[string, Case, string | null]>([
    ['a name of blanks', { name: '   ' }, 'Give the MUD a name.'],
    ['the name before the host', { name: '', host: '' }, 'Give the MUD a name.'],
    ['a WebSocket scheme in capitals', { websocket: 'WSS://mud.test/ws' }, 'The WebSocket address must start with wss:// or ws://.'],
    ['a WebSocket scheme alone', { websocket: ' wss:// ' }, 'The WebSocket address must start with wss:// or ws://.'],
    ['ws:// and one character', { websocket: 'ws://a' }, null],
    ['a host of blanks', { host: '  ' }, "Enter the MUD's host name or address."],
    ...['0', '65536', '80.5', ''].map((port): [string, Case, string] => [
      `port "${port}"`,
      { port },
      'The port must be a number from 1 to 65535.',
    ]),
    ['port 65535', { port: '65535' }, null],
    ['a runaway name pattern', { patterns: { name: '(a+)+' } }, PATTERN_FAULT('Asks for a name')],
    ['a broken pattern', { patterns: { wrongPassword: 'Wrong (pass' } }, PATTERN_FAULT('Rejects a password')],
    ['the first bad pattern in field order', { patterns: { elsewhere: '(x*)*', newName: '[' } }, PATTERN_FAULT('Confirms a new name')],
    ['a runaway last pattern', { patterns: { elsewhere: '(a|a)+$' } }, PATTERN_FAULT('Says the character is already playing')],
    ['a pattern of blanks', { patterns: { loggedIn: '   ' } }, null],
    ['a character name of blanks', { characters: ['Ann', '  '] }, 'Every character needs a name.'],
    ['names that differ in case', { characters: ['Ann', ' aNN'] }, 'Two characters have the same name.'],
    ['the pattern before the characters', { patterns: { password: '(a+)+' }, characters: [''] }, PATTERN_FAULT('Asks for a password')],
  ])('%s', async (_, fields, message) => {
    const t = openEditor([builtInProfile()], {
      ...newProfile(),
      id: 'n',
      connection: { kind: 'telnet', host: 'mud.test', port: 4000, tls: false },
    });
    if (fields.name !== undefined) await type(field('MUD name'), fields.name);
    if (fields.websocket !== undefined) {
      await fireEvent.click(field('WebSocket'));
      await type(field('WebSocket address'), fields.websocket);
    }
    if (fields.host !== undefined) await type(field('Host'), fields.host);
    if (fields.port !== undefined) await type(field('Port'), fields.port);
    if (fields.patterns) {
      await fireEvent.click(button('Login prompts'));
      for (const [key, value] of Object.entries(fields.patterns)) await type(field(patternField(key as keyof LoginPatterns)), value);
    }
    for (const name of fields.characters ?? []) {
      await fireEvent.click(button('Add character'));
      await type(screen.getAllByLabelText('Name').at(-1) as HTMLInputElement, name);
    }

    await save(t);

    expect(errorText()).toBe(message);
    // The field at fault is marked and takes the focus.
    const invalid = [...document.querySelectorAll('[aria-invalid="true"]')];
    expect(invalid).toHaveLength(message === null ? 0 : 1);
    if (message !== null) expect(document.activeElement).toBe(invalid[0]);
    expect(t.store.editing === null).toBe(message === null);
    expect(t.store.data.profiles.map((profile) => profile.id)).toEqual(message === null ? ['dovetide', 'n'] : ['dovetide']);
  });

  it('opens with the name selected, so typing replaces it', async () => {
    openEditor([builtInProfile()], { ...newProfile(), id: 'n' });
    await tick();
    const name = field('MUD name');
    expect(document.activeElement).toBe(name);
    expect([name.selectionStart, name.selectionEnd]).toEqual([0, name.value.length]);
  });

  it('keeps what the checks tidied in the copy when a later check fails', async () => {
    const t = openEditor([builtInProfile()], { ...newProfile(), id: 'n', name: ' Mud ' });
    await type(field('Host'), ' mud.test ');
    await fireEvent.click(button('Add character'));
    await type(field('Name'), ' ');
    await save(t);
    expect(errorText()).toBe('Every character needs a name.');
    expect([t.store.editing!.name, t.store.editing!.connection]).toEqual([
      'Mud',
      { kind: 'telnet', host: 'mud.test', port: 4000, tls: false },
    ]);
    expect(field('MUD name').value).toBe('Mud');
  });
});

function patternField(key: keyof LoginPatterns): string {
  return {
    name: 'Asks for a name',
    password: 'Asks for a password',
    newName: 'Confirms a new name (auto-login stops)',
    wrongPassword: 'Rejects a password (auto-login stops)',
    loggedIn: "Shows you're in the game",
    elsewhere: 'Says the character is already playing (auto-login stops)',
  }[key];
}

describe('saving through the store', () => {
  it('deletes a removed character’s password and history, stores a typed one and keeps automation changed meanwhile', async () => {
    const t = openEditor([builtInProfile(), mud()], mud());
    t.store.data.history = { 'm/c1': ['north'], 'm/c2': ['look'] };
    await fireEvent.click(button('Remove', characterGroup('Bo')));
    await type(field(/^Password/, characterGroup('Ann')), 'new-pw');
    const stored = t.store.data.profiles[1];
    stored.automation.aliases.push({ id: 'a1', enabled: true, folder: '', pattern: 'k', match: 'exact', send: 'kill', lua: false });
    stored.storage = 'return {mud=1}';
    stored.characters[0].storage = 'return {ann=1}';

    await save(t);

    expect(t.store.editing).toBeNull();
    expect(secretCalls(t)).toEqual(['secret_set m/c1', 'secret_delete m/c2']);
    expect(t.host.calls.find((call) => call.cmd === 'secret_set')!.args.password).toBe('new-pw');
    const saved = t.store.data.profiles[1];
    expect(saved).toMatchObject({ storage: 'return {mud=1}', automation: { aliases: [{ id: 'a1' }] } });
    expect(saved.characters.map((c) => [c.name, c.storage, c.passwordRejected])).toEqual([['Ann', 'return {ann=1}', false]]);
    expect(t.store.data.history).toEqual({ 'm/c1': ['north'] });
    await vi.advanceTimersByTimeAsync(300);
    expect(t.host.count('profiles_save')).toBe(1);
  });

  it('changes nothing when a character is removed and the editor cancelled', async () => {
    const t = openEditor([builtInProfile(), mud()], mud());
    const before = copy(t.store.data);
    await fireEvent.click(button('Remove', characterGroup('Bo')));
    await fireEvent.click(button('Cancel'));
    expect([t.store.editing, secretCalls(t)]).toEqual([null, []]);
    expect(copy(t.store.data)).toEqual(before);
  });

  it('shows a failed password store, keeps every field and leaves no password of a new character behind', async () => {
    const t = openEditor([builtInProfile(), mud()], mud());
    const before = copy(t.store.data);
    t.host.handlers.set('secret_set', ({ account }) =>
      account === 'm/c1' ? null : Promise.reject("Couldn't access platform secure storage: locked"),
    );
    await type(field('MUD name'), 'Renamed');
    await type(field(/^Password/, characterGroup('Ann')), 'ann-pw');
    await fireEvent.click(button('Add character'));
    await type(screen.getAllByLabelText('Name').at(-1) as HTMLInputElement, 'Cy');
    await type(field(/^Password/, characterGroup('Cy')), 'cy-pw');

    await save(t);

    expect(errorText()).toBe("Couldn't save: Couldn't access platform secure storage: locked");
    const cy = t.store.editing!.characters[2];
    expect(secretCalls(t)).toEqual(['secret_set m/c1', `secret_set m/${cy.id}`, `secret_delete m/${cy.id}`]);
    expect(copy(t.store.data)).toEqual(before);
    expect([field('MUD name').value, field(/^Password/, characterGroup('Cy')).value, button('Save').disabled]).toEqual([
      'Renamed',
      'cy-pw',
      false,
    ]);
  });

  it('saves a telnet profile without the WebSocket address typed on the way', async () => {
    const t = openEditor([builtInProfile()], { ...newProfile(), id: 'n' });
    await type(field('Host'), 'mud.test');
    await type(field('Port'), '5000');
    await fireEvent.click(field('Use a secure connection (TLS)'));
    await fireEvent.click(field('WebSocket'));
    expect(field('WebSocket address').value).toBe('wss://');
    await type(field('WebSocket address'), 'ws://other.test');
    await fireEvent.click(field('Telnet'));
    expect([field('Host').value, field('Port').value, field('Use a secure connection (TLS)').checked]).toEqual(['mud.test', '5000', true]);
    await fireEvent.click(field('WebSocket'));
    expect(field('WebSocket address').value).toBe('ws://other.test');
    await fireEvent.click(field('Telnet'));
    await save(t);
    expect(t.store.data.profiles[1].connection).toEqual({ kind: 'telnet', host: 'mud.test', port: 5000, tls: true });
  });
});

describe('characters', () => {
  it.each([
    ['a fresh installation', [builtInProfile()], [true, false]],
    [
      'another character connecting at launch',
      [builtInProfile(), { ...mud(), characters: [character('c1', 'Ann', { connectAtLaunch: true })] }],
      [false, false],
    ],
  ])('new characters with %s', async (_, profiles, ticked) => {
    openEditor(profiles, builtInProfile());
    await fireEvent.click(button('Add character'));
    await fireEvent.click(button('Add character'));
    expect(screen.getAllByLabelText('Connect at launch').map((box) => (box as HTMLInputElement).checked)).toEqual(ticked);
  });

  it('never fills a password field, and marks the saved and the rejected ones', async () => {
    openEditor([builtInProfile(), mud()], mud());
    await fireEvent.click(button('Add character'));
    const passwords = screen.getAllByLabelText(/^Password/) as HTMLInputElement[];
    expect(passwords.map((input) => [input.type, input.autocomplete, input.value, input.placeholder])).toEqual([
      ['password', 'new-password', '', 'Saved (leave blank to keep)'],
      ['password', 'new-password', '', 'Saved (leave blank to keep)'],
      ['password', 'new-password', '', ''],
    ]);
    expect(field('Password (rejected; enter the new one)', characterGroup('Ann'))).toBe(passwords[0]);
    expect(field('Password', characterGroup('Bo'))).toBe(passwords[1]);
  });

  it('offers no saved-password placeholder on a profile that was never stored', async () => {
    openEditor([builtInProfile()], mud());
    expect((screen.getAllByLabelText(/^Password/) as HTMLInputElement[]).map((input) => input.placeholder)).toEqual(['', '']);
  });

  it('shows the hint without characters', () => {
    openEditor([builtInProfile()], builtInProfile());
    screen.getByText('No characters. Add one, or log in by hand and Quillmere will offer to save it.');
  });
});

describe('the web client', () => {
  it('shows no connection and no password fields, and says why', async () => {
    openEditor(
      [{ ...builtInProfile(), characters: [character('c1', 'Ann')] }],
      { ...builtInProfile(), characters: [character('c1', 'Ann')] },
      { desktop: false },
    );
    screen.getByText('This web client plays Dovetide. For other MUDs, use the Quillmere app.');
    screen.getByText('Passwords can only be saved in the desktop app. Auto-login here sends the name, then you type the password.');
    expect(screen.queryByLabelText(/^Password/)).toBeNull();
    expect(screen.queryByRole('radio')).toBeNull();
  });

  it('offers Telnet only where raw connections exist', () => {
    openEditor([builtInProfile()], builtInProfile(), { canUseTelnet: false });
    expect(field('Telnet').disabled).toBe(true);
    screen.getByText('Telnet needs the desktop app; browsers can only use WebSocket.');
  });
});

describe('deleting and restoring', () => {
  it.each([
    ['a stored profile', [builtInProfile(), mud()], mud(), true],
    ['the built-in profile', [builtInProfile()], builtInProfile(), false],
    ['a profile never saved', [builtInProfile()], mud(), false],
  ])('"Delete this MUD" for %s: %s', (_, profiles, editing, shown) => {
    openEditor(profiles, editing);
    expect(screen.queryByRole('button', { name: 'Delete this MUD' }) !== null).toBe(shown);
  });

  it('asks first, then deletes the profile with its passwords and closes', async () => {
    const t = openEditor([builtInProfile(), mud()], mud());
    await fireEvent.click(button('Delete this MUD'));
    expect(t.store.asking).toMatchObject({
      title: 'Delete Mud?',
      why: "Its saved characters and their passwords go too. This can't be undone.",
      ok: 'Delete',
    });
    t.store.asking!.answer(false);
    await vi.waitFor(() => expect(t.store.asking).toBeNull());
    expect([t.store.editing !== null, t.store.data.profiles.length]).toEqual([true, 2]);

    await fireEvent.click(button('Delete this MUD'));
    t.store.asking!.answer(true);
    await vi.waitFor(() => expect(t.store.editing).toBeNull());
    expect(t.store.data.profiles.map((profile) => profile.id)).toEqual(['dovetide']);
    expect(secretCalls(t)).toEqual(['secret_delete m/c1', 'secret_delete m/c2']);
  });

  it.each([
    ['the built-in profile', builtInProfile(), true],
    ['another profile', mud(), false],
  ])('"Restore Dovetide\'s patterns" for %s', async (_, editing, shown) => {
    const t = openEditor([builtInProfile(), mud()], { ...editing, login: { ...editing.login, name: 'What name' } });
    await fireEvent.click(button('Login prompts'));
    expect(screen.queryByRole('button', { name: "Restore Dovetide's patterns" }) !== null).toBe(shown);
    if (!shown) return;
    await fireEvent.click(button("Restore Dovetide's patterns"));
    expect(t.store.editing!.login).toEqual(builtInLoginPatterns());
    expect(field('Asks for a name').value).toBe(builtInLoginPatterns().name);
  });
});
