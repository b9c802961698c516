import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { repairProfiles } from './repair';
import { builtInConnection, builtInLoginPatterns, builtInProfile, newProfile, type MudProfile } from './profiles';

const desktop = { webClient: false };
const web = { webClient: true };
const user = (over: Record<string, unknown> = {}) => ({ ...newProfile(), ...over });
const round = <T>(value: T): T => JSON.parse(JSON.stringify(value));

describe('repairProfiles', () => {
  it('puts a new built-in profile first when the list lacks it', () => {
    const profiles = repairProfiles([user({ id: 'a' })], desktop);
    expect(profiles.map((p) => p.id)).toEqual(['dovetide', 'a']);
    expect(profiles[0]).toEqual({ ...builtInProfile(), storage: '', meterOpen: false });
  });

  it('keeps a built-in profile found in third place there', () => {
    const stored = [user({ id: 'a' }), user({ id: 'b' }), round(builtInProfile())];
    expect(repairProfiles(stored, desktop).map((p) => p.id)).toEqual(['a', 'b', 'dovetide']);
  });

  it('gives a built-in profile of version 1 the current patterns and ASCII-only sending', () => {
    const old = { ...round(builtInProfile()), builtInVersion: undefined, asciiOnly: false, login: { name: 'mine' }, separator: '|' };
    const [profile] = repairProfiles([old], desktop);
    expect(profile).toMatchObject({ login: builtInLoginPatterns(), asciiOnly: true, builtInVersion: 2, builtIn: true, separator: '|' });
  });

  it('keeps the user patterns and asciiOnly of a built-in profile at version 2', () => {
    const current = { ...round(builtInProfile()), asciiOnly: false, login: { name: 'mine' } };
    const [profile] = repairProfiles([current], desktop);
    expect(profile.asciiOnly).toBe(false);
    expect(profile.login).toEqual({ name: 'mine', password: '', newName: '', wrongPassword: '', loggedIn: '', elsewhere: '' });
  });

  it.each([
    { login: undefined, loaded: { name: '', password: '', newName: '', wrongPassword: '', loggedIn: '', elsewhere: '' } },
    {
      login: { password: 5, name: '^Who' },
      loaded: { name: '^Who', password: '', newName: '', wrongPassword: '', loggedIn: '', elsewhere: '' },
    },
    { login: 'x', loaded: { name: '', password: '', newName: '', wrongPassword: '', loggedIn: '', elsewhere: '' } },
  ])('repairs a login of $login', ({ login, loaded }) => {
    expect(repairProfiles([user({ id: 'a', login })], desktop)[1].login).toEqual(loaded);
  });

  it('defaults the switches of a user profile to false and of the built-in one to true', () => {
    const stored = [
      { ...round(builtInProfile()), asciiOnly: undefined, allowSoundDownloads: 'yes' },
      user({ id: 'a', asciiOnly: undefined, allowSoundDownloads: undefined }),
    ];
    const [game, mine] = repairProfiles(stored, desktop);
    expect([game.asciiOnly, game.allowSoundDownloads, mine.asciiOnly, mine.allowSoundDownloads]).toEqual([true, true, false, false]);
  });

  it.each([
    { separator: '', loaded: '' },
    { separator: undefined, loaded: ';' },
    { separator: null, loaded: ';' },
    { separator: 7, loaded: ';' },
    { separator: '&&', loaded: '&&' },
  ])('loads a separator $separator as "$loaded"', ({ separator, loaded }) => {
    expect(repairProfiles([user({ id: 'a', separator })], desktop)[1].separator).toBe(loaded);
  });

  it('adds storage and meterOpen, and repairs the characters', () => {
    const stored = user({
      id: 'a',
      storage: 5,
      meterOpen: 'no',
      automation: { aliases: [{ pattern: 'k' }] },
      characters: [
        { id: 'c1', name: 'Ayla', autoLogin: false, connectAtLaunch: true, passwordRejected: true, automation: 'x', storage: 'return {}' },
        { id: 'c2', name: 'Bo', autoLogin: 'yes', passwordRejected: 'no' },
        { id: 'c3' },
        { id: 4, name: 'Four' },
        { id: '', name: 'Empty' },
        { name: 'No id' },
        'Carla',
        null,
      ],
    });
    const [, profile] = repairProfiles([stored], desktop);
    expect(profile).toMatchObject({ storage: '', meterOpen: false });
    expect(profile.automation.aliases[0]).toMatchObject({ pattern: 'k', match: 'exact' });
    expect(profile.characters).toEqual([
      {
        id: 'c1',
        name: 'Ayla',
        autoLogin: false,
        connectAtLaunch: true,
        automation: expect.objectContaining({ aliases: [] }),
        storage: 'return {}',
        passwordRejected: true,
      },
      { id: 'c2', name: 'Bo', autoLogin: true, connectAtLaunch: false, automation: expect.objectContaining({ aliases: [] }), storage: '' },
    ]);
  });

  it.each([undefined, null, 'Ayla', { id: 'c1' }])('gives characters stored as %j an empty list', (characters) => {
    expect(repairProfiles([user({ id: 'a', characters })], desktop)[1].characters).toEqual([]);
  });

  it('drops profiles without a text id or name, then puts the built-in one back', () => {
    const stored = [
      { ...round(builtInProfile()), name: 7 },
      user({ id: 3 }),
      user({ id: '' }),
      user({ id: 'x', name: null }),
      'dovetide',
      null,
      user({ id: 'ok' }),
    ];
    expect(repairProfiles(stored, desktop).map((p) => p.id)).toEqual(['dovetide', 'ok']);
  });

  it.each([
    {
      connection: { kind: 'telnet', host: 'mud.example.org', port: 23, tls: true, extra: 1 },
      loaded: { kind: 'telnet', host: 'mud.example.org', port: 23, tls: true },
    },
    { connection: { kind: 'websocket', url: 'WSS://mud.example.org/ws' }, loaded: { kind: 'websocket', url: 'WSS://mud.example.org/ws' } },
    {
      connection: { kind: 'telnet', host: 'mud.example.org', port: '23', tls: false },
      loaded: { kind: 'telnet', host: '', port: 4000, tls: false },
    },
    {
      connection: { kind: 'telnet', host: 'mud.example.org', port: 0, tls: false },
      loaded: { kind: 'telnet', host: '', port: 4000, tls: false },
    },
    {
      connection: { kind: 'telnet', host: 'mud.example.org', port: 65536, tls: false },
      loaded: { kind: 'telnet', host: '', port: 4000, tls: false },
    },
    { connection: { kind: 'telnet', host: 5, port: 23, tls: false }, loaded: { kind: 'telnet', host: '', port: 4000, tls: false } },
    { connection: { kind: 'telnet', host: 'h', port: 23 }, loaded: { kind: 'telnet', host: '', port: 4000, tls: false } },
    { connection: { kind: 'websocket', url: 'https://mud.example.org' }, loaded: { kind: 'telnet', host: '', port: 4000, tls: false } },
    { connection: { kind: 'ssh' }, loaded: { kind: 'telnet', host: '', port: 4000, tls: false } },
    { connection: 'mud.example.org:23', loaded: { kind: 'telnet', host: '', port: 4000, tls: false } },
  ])('loads a user connection $connection as $loaded', ({ connection, loaded }) => {
    expect(repairProfiles([user({ id: 'a', connection })], desktop)[1].connection).toEqual(loaded);
  });

  it('gives the built-in profile its own connection when the stored one is not valid', () => {
    const [profile] = repairProfiles([{ ...round(builtInProfile()), connection: null }], desktop);
    expect(profile.connection).toEqual(builtInConnection());
  });

  it('keeps a stored built-in connection in the desktop app and replaces it in the web client', () => {
    const moved = { ...round(builtInProfile()), connection: { kind: 'telnet', host: 'test.example', port: 7000, tls: false } };
    expect(repairProfiles([moved], desktop)[0].connection).toEqual(moved.connection);
    expect(repairProfiles([moved], web)[0].connection).toEqual(builtInConnection());
  });

  it('takes builtIn and builtInVersion away from other profiles', () => {
    const [, profile] = repairProfiles([user({ id: 'a', builtIn: true, builtInVersion: 2 })], desktop);
    expect(profile).not.toHaveProperty('builtIn');
    expect(profile).not.toHaveProperty('builtInVersion');
  });
});

function expectValid(profiles: MudProfile[]): void {
  expect(profiles.filter((p) => p.id === 'dovetide').length).toBeGreaterThan(0);
  for (const profile of profiles) {
    expect(typeof profile.id === 'string' && profile.id !== '' && typeof profile.name === 'string').toBe(true);
    const c = profile.connection;
    if (c.kind === 'telnet') {
      expect(typeof c.host === 'string' && Number.isInteger(c.port) && c.port >= 1 && c.port <= 65535 && typeof c.tls === 'boolean').toBe(
        true,
      );
    } else {
      expect(c.kind).toBe('websocket');
      expect(c.url).toMatch(/^wss?:\/\//i);
    }
    expect(Object.values(profile.login).every((p) => typeof p === 'string')).toBe(true);
    expect(Object.keys(profile.login)).toHaveLength(6);
    for (const key of ['allowSoundDownloads', 'asciiOnly', 'meterOpen'] as const) expect(typeof profile[key]).toBe('boolean');
    expect(typeof profile.separator === 'string' && typeof profile.storage === 'string').toBe(true);
    expect(profile.builtIn === undefined || (profile.id === 'dovetide' && profile.builtIn === true)).toBe(true);
    for (const character of profile.characters) {
      expect(typeof character.id === 'string' && character.id !== '' && typeof character.name === 'string').toBe(true);
      expect(typeof character.autoLogin === 'boolean' && typeof character.connectAtLaunch === 'boolean').toBe(true);
      expect(typeof character.storage).toBe('string');
      expect(character.passwordRejected === undefined || typeof character.passwordRejected === 'boolean').toBe(true);
      expect(Array.isArray(character.automation.aliases)).toBe(true);
    }
  }
}

const anyField = fc.jsonValue({ maxDepth: 2 });
const idText = fc.oneof(anyField, fc.constantFrom('dovetide', 'a', 'b', ''));
const anyCharacter = fc.oneof(
  anyField,
  fc.record(
    {
      id: idText,
      name: anyField,
      autoLogin: anyField,
      connectAtLaunch: anyField,
      passwordRejected: anyField,
      automation: anyField,
      storage: anyField,
    },
    { requiredKeys: [] },
  ),
);
const anyConnection = fc.oneof(
  anyField,
  fc.record(
    {
      kind: fc.constantFrom('telnet', 'websocket', 'x'),
      host: anyField,
      port: fc.oneof(anyField, fc.integer()),
      tls: anyField,
      url: fc.oneof(anyField, fc.constantFrom('wss://a/ws', 'ws://b')),
    },
    { requiredKeys: [] },
  ),
);
const anyProfile = fc.oneof(
  anyField,
  fc.record(
    {
      id: idText,
      name: fc.oneof(anyField, fc.string()),
      connection: anyConnection,
      login: anyField,
      characters: fc.oneof(anyField, fc.array(anyCharacter, { maxLength: 4 })),
      builtIn: anyField,
      builtInVersion: anyField,
      separator: anyField,
      automation: anyField,
      allowSoundDownloads: anyField,
      asciiOnly: anyField,
      storage: anyField,
      meterOpen: anyField,
    },
    { requiredKeys: [] },
  ),
);

describe('repairProfiles on any JSON value', () => {
  it('answers valid profiles, and repairing them again changes nothing', () => {
    fc.assert(
      fc.property(fc.array(anyProfile, { maxLength: 5 }), fc.boolean(), (stored, webClient) => {
        const profiles = repairProfiles(stored, { webClient });
        expectValid(profiles);
        expect(repairProfiles(round(profiles), { webClient })).toEqual(profiles);
      }),
      { numRuns: 500 },
    );
  });
});
