import { describe, expect, it } from 'vitest';
import { newCharacter, type Character, type LoginPatterns } from '../profiles/profiles';
import { compileLoginPattern, enterPasswordText, LOGIN_TAIL_LIMIT, LoginWatcher, newNameText, sendsName } from './login-watcher';

const PATTERNS: LoginPatterns = {
  name: 'known\\?',
  password: '^Password:',
  newName: 'Did I get that right',
  wrongPassword: 'Wrong password',
  loggedIn: '^Welcome back',
  elsewhere: 'already playing',
};

interface WorldOptions {
  patterns?: Partial<LoginPatterns>;
  /** null: no character (hand mode). */
  character?: Character | null;
  /** What the password lookup settles with; 'held' leaves it to the test. */
  password?: string | null | 'held';
}

/** A watcher whose callbacks are recorded as short lines, on a clock the test moves. */
function world({ patterns = {}, character = newCharacter('Ann', false), password = 'sesame' }: WorldOptions = {}) {
  const calls: string[] = [];
  let settleLookup: (password: string | null) => void = () => {};
  let lookups = 0;
  const clock = { now: 1000 };
  const watcher = new LoginWatcher(
    { ...PATTERNS, ...patterns },
    character,
    () => {
      lookups += 1;
      if (password !== 'held') return Promise.resolve(password);
      return new Promise((done) => (settleLookup = done));
    },
    {
      send: (text, secret) => calls.push(`send ${text}${secret ? ' (secret)' : ''}`),
      notice: (text) => calls.push(`notice ${text}`),
      rejected: () => calls.push('rejected'),
      offerSave: (name, typed) => calls.push(`offer ${name} ${typed}`),
      loggedIn: () => calls.push('loggedIn'),
      elsewhere: () => calls.push('elsewhere'),
    },
    () => clock.now,
  );
  return {
    watcher,
    calls,
    clock,
    lookups: () => lookups,
    settle: async (value: string | null) => {
      settleLookup(value);
      await drain();
    },
  };
}

/** Lets a settled lookup's callbacks run. */
const drain = async () => {
  for (let i = 0; i < 3; i++) await Promise.resolve();
};

describe('compileLoginPattern', () => {
  it.each([
    ['', null],
    ['   \t', null],
    ['(a+)+$', null],
    ['([unclosed', null],
    ['^password:', 'im'],
  ])('%j gives flags %j', (text, flags) => {
    expect(compileLoginPattern(text)?.flags ?? null).toBe(flags);
  });

  it('matches at line breaks and in any case', () => {
    expect(compileLoginPattern('^password:$')!.test('Hello\nPASSWORD:\nmore')).toBe(true);
  });
});

describe('a saved character logging in by itself', () => {
  it('sends the name once, then the password from the tail without a line end, and finishes on the logged-in line', async () => {
    const { watcher, calls, lookups } = world();
    watcher.onText('Hello.\nBy what name are you ');
    watcher.onText('known? ');
    watcher.onText('\nBy what name are you known? ');
    expect(calls).toEqual(['send Ann']);
    expect(watcher.expectingName()).toBe(true);
    watcher.onText('\nPass');
    watcher.onText('word: ');
    expect(watcher.expectingPassword()).toBe(true);
    watcher.onText('\nPassword: ');
    await drain();
    expect(lookups()).toBe(1);
    expect(calls).toEqual(['send Ann', 'send sesame (secret)']);
    expect(watcher.expectingPassword()).toBe(false);
    watcher.onText('\nThe first line after the password.\n');
    expect(watcher.loggedIn()).toBe(false);
    watcher.onText('Welcome back, Ann.\n');
    expect(calls.at(-1)).toBe('loggedIn');
    expect(watcher.loggedIn()).toBe(true);
  });

  it.each([
    ['a non-blank line that is not a rejection', 'You are in a dark room.\n', ['loggedIn']],
    ['a blank line', '   \n', []],
    ['a rejection', 'Wrong password.\n', ['rejected']],
  ])('without a logged-in pattern, the first line after the password: %s', async (_, answer, expected) => {
    const { watcher, calls } = world({ patterns: { loggedIn: '' } });
    watcher.onText('known? ');
    watcher.onText('\nPassword: ');
    await drain();
    calls.length = 0;
    watcher.onText(answer);
    expect(calls).toEqual(expected);
  });

  it.each([
    ['the game asks for a new name', 'Did I get that right, Ann?\n', [newNameText('Ann')], false],
    ['no password is saved', 'Password: ', [enterPasswordText('Ann')], true],
  ])('stops sending when %s and leaves the rest to the player', async (_, text, notices, asksPassword) => {
    const { watcher, calls } = world({ password: null });
    watcher.onText('known? ');
    watcher.onText(`\n${text}`);
    await drain();
    expect(calls).toEqual(['send Ann', ...notices.map((notice) => `notice ${notice}`)]);
    expect(watcher.expectingPassword()).toBe(asksPassword);
    watcher.onText('\nknown? \nPassword: ');
    await drain();
    expect(calls).toHaveLength(1 + notices.length);
  });

  it('takes a rejected password once and sends nothing more', async () => {
    const { watcher, calls } = world();
    watcher.onText('known? \nPassword: ');
    await drain();
    watcher.onText('\nWrong password.\nWrong password.\nknown? \nPassword: ');
    await drain();
    expect(calls).toEqual(['send Ann', 'send sesame (secret)', 'rejected']);
    expect(watcher.loggedIn()).toBe(false);
  });

  it('says "already playing" once, even when the line also says logged in', async () => {
    const { watcher, calls } = world();
    watcher.onText('known? \nPassword: ');
    await drain();
    watcher.onText('\nWelcome back: Ann is already playing.\nAnn is already playing.\n');
    expect(calls).toEqual(['send Ann', 'send sesame (secret)', 'elsewhere']);
    expect(watcher.loggedIn()).toBe(false);
  });

  it('logs in by hand a character whose auto-login is off', () => {
    const character = { ...newCharacter('Ann', false), autoLogin: false };
    const { watcher, calls } = world({ character });
    watcher.onText('known? ');
    expect(calls).toEqual([]);
    expect(watcher.expectingName()).toBe(true);
  });
});

describe('sendsName, the auto-login the Connect dialog promises', () => {
  const ann = newCharacter('Ann', false);
  it.each<[string, Partial<LoginPatterns>, Partial<Character>, boolean]>([
    ['auto-login on, both prompts watched', {}, {}, true],
    ['auto-login off', {}, { autoLogin: false }, false],
    ['the saved password rejected', {}, { passwordRejected: true }, false],
    ['no name prompt', { name: '  ' }, {}, false],
    ['a runaway name prompt', { name: '(a+)+$' }, {}, false],
    ['an invalid password prompt', { password: '([unclosed' }, {}, false],
  ])('%s', async (_, patterns, changes, sends) => {
    const character = { ...ann, ...changes };
    expect(sendsName({ ...PATTERNS, ...patterns }, character)).toBe(sends);
    // The promise holds: a watcher made as the tab makes it types the name exactly then.
    const { watcher, calls } = world({ patterns, character: character.passwordRejected ? null : character, password: null });
    watcher.onText('known? ');
    await drain();
    expect(calls.includes('send Ann')).toBe(sends);
  });
});

describe('a password lookup that settles late', () => {
  it.each<[string, (w: ReturnType<typeof world>) => void]>([
    ['the player typed the password', (w) => w.watcher.onUserLine('sesame', true)],
    ['the game asks for a name again', (w) => w.watcher.onText('\nknown? ')],
    ['the login finished', (w) => w.watcher.markLoggedIn()],
    ['the character is playing elsewhere', (w) => w.watcher.onText('\nAnn is already playing.\n')],
  ])('sends nothing when %s', async (_, meanwhile) => {
    const w = world({ password: 'held' });
    w.watcher.onText('known? \nPassword: ');
    meanwhile(w);
    await w.settle('sesame');
    expect(w.calls.filter((call) => call.startsWith('send'))).toEqual(['send Ann']);
  });

  it('leaves the rest to the player, so a rejection of their own password is not the saved one’s', async () => {
    const w = world({ password: 'held' });
    w.watcher.onText('known? \nPassword: ');
    w.watcher.onUserLine('typo', true);
    await w.settle('sesame');
    w.watcher.onText('Wrong password.\nPassword: ');
    await drain();
    expect(w.calls).toEqual(['send Ann']);
  });

  it('still sends when only more text arrived at the same prompt', async () => {
    const w = world({ password: 'held' });
    w.watcher.onText('known? \nPassword: ');
    w.watcher.onText('(take your time) ');
    await w.settle('sesame');
    expect(w.calls).toEqual(['send Ann', 'send sesame (secret)']);
  });

  it('asks for the password only while the prompt still waits for it', async () => {
    const w = world({ password: 'held' });
    w.watcher.onText('known? \nPassword: ');
    w.watcher.onUserLine('typed', true);
    await w.settle(null);
    expect(w.calls).toEqual(['send Ann']);
  });
});

describe('a login typed by hand', () => {
  const typedLogin = (watcher: LoginWatcher, password = ' open sesame ') => {
    watcher.onText('known? ');
    watcher.onUserLine('  Zed ', false);
    watcher.onText('Password: ');
    watcher.onUserLine(password, true);
  };

  it.each([
    [
      'with a logged-in pattern, the offer waits for it',
      {},
      ['\nWelcome to the game.\n', 'Welcome back.\n'],
      [[], ['loggedIn', 'offer Zed  open sesame ']],
      'Zed',
    ],
    [
      'without one, it comes with the first non-blank line',
      { loggedIn: '' },
      ['\n\n', 'Hello.\n'],
      [[], ['loggedIn', 'offer Zed  open sesame ']],
      'Zed',
    ],
    ['a rejection makes none', { loggedIn: '' }, ['Wrong password.\n', 'Hello.\n'], [[], []], null],
  ])('%s', (_, patterns, texts, expected, played) => {
    const { watcher, calls } = world({ character: null, patterns });
    typedLogin(watcher);
    texts.forEach((text, i) => {
      watcher.onText(text);
      expect(calls.splice(0)).toEqual(expected[i]);
    });
    expect(watcher.playedName()).toBe(played);
  });

  it('offers at once when a GMCP message finished the login first', () => {
    const { watcher, calls } = world({ character: null });
    typedLogin(watcher);
    watcher.markLoggedIn();
    watcher.onText('A line after the password.\n');
    expect(calls).toEqual(['loggedIn', 'offer Zed  open sesame ']);
  });

  it.each([
    ['sent as a secret', 'Zed', true],
    ['blank', '   ', false],
  ])('does not take a name %s', (_, name, secret) => {
    const { watcher, calls } = world({ character: null, patterns: { loggedIn: '' } });
    watcher.onText('known? ');
    watcher.onUserLine(name, secret);
    watcher.onText('Password: ');
    watcher.onUserLine('pw', true);
    watcher.onText('Hello.\n');
    expect(calls).toEqual(['loggedIn']);
  });
});

describe('the tail and the patterns', () => {
  it('keeps only the last 2048 characters of text without a line end', () => {
    const { watcher, calls } = world();
    watcher.onText('known?' + 'x'.repeat(LOGIN_TAIL_LIMIT));
    expect(calls).toEqual([]);
    watcher.onText('y'.repeat(LOGIN_TAIL_LIMIT - 7) + 'known? ');
    expect(calls).toEqual(['send Ann']);
  });

  it.each([
    ['an empty name pattern', { name: '' }],
    ['a runaway password pattern', { password: '(a+)+' }],
  ])('with %s the login counts as done from the start and nothing is sent', (_, patterns) => {
    const { watcher, calls } = world({ patterns });
    watcher.onText('known? \nPassword: \n');
    expect([watcher.watching(), watcher.loggedIn(), watcher.expectingPassword(), calls]).toEqual([false, true, false, []]);
  });
});

describe('timeouts', () => {
  const START = 1000;
  it.each([
    ['no prompt, 59.999 s', false, 60_999, false],
    ['no prompt, 60 s', false, 61_000, true],
    ['a prompt, 299.999 s after it', true, 300_999 + 5000, false],
    ['a prompt, 300 s after it', true, 301_000 + 5000, true],
  ])('%s', (_, prompted, now, done) => {
    const { watcher, clock } = world({ character: null });
    if (prompted) {
      clock.now = START + 5000;
      watcher.onText('known? ');
    }
    watcher.checkTimeout(START, 60_000, 300_000, now);
    expect(watcher.loggedIn()).toBe(done);
  });
});
