import { describe, expect, it } from 'vitest';
import { GAME_DOMAIN, GAME_IP, GAME_WEB_URL, GAME_WS_URL } from '../build';
import { emptyAutomationSet } from '../automation/items';
import {
  PASSWORD_COMMAND_PATTERN,
  builtInLoginPatterns,
  builtInProfile,
  connectionLabel,
  isGameHost,
  isGameProfile,
  newCharacter,
  newProfile,
  secretAccount,
  type ProfileConnection,
} from './profiles';

const ws = (url: string): ProfileConnection => ({ kind: 'websocket', url });
const telnet = (host: string): ProfileConnection => ({ kind: 'telnet', host, port: 4000, tls: false });
const D = GAME_DOMAIN;
const OTHER_IP = GAME_IP === '198.51.100.7' ? '198.51.100.8' : '198.51.100.7';

describe('isGameHost', () => {
  it.each([
    { connection: ws(GAME_WS_URL), game: true },
    { connection: ws(`wss://${D}/ws`), game: true },
    { connection: ws(`wss://${D.toUpperCase()}/ws`), game: true },
    { connection: ws(`WSS://${D}/ws`), game: true },
    { connection: ws(`wss://play.${D}:4443/ws`), game: true },
    { connection: ws(`ws://${GAME_IP}:4000/`), game: true },
    { connection: ws(`wss://evil${D}/ws`), game: false },
    { connection: ws(`wss://${D}.evil.example/ws`), game: false },
    { connection: ws(`wss://${D}:x@evil.example/ws`), game: false },
    { connection: ws(`wss://evil.example?.${D}`), game: false },
    { connection: ws(`wss://evil.example#.${D}`), game: false },
    { connection: ws(`wss://evil.example\\.${D}/ws`), game: false },
    { connection: ws(`wss://player@${D}/ws`), game: false },
    { connection: ws(`wss://:secret@${D}/ws`), game: false },
    { connection: ws(`https://${D}/ws`), game: false },
    { connection: ws(`wss//${D}/ws`), game: false },
    { connection: ws(`wss://${OTHER_IP}/ws`), game: false },
    { connection: ws(''), game: false },
    { connection: telnet(D), game: true },
    { connection: telnet(`MUD.${D.toUpperCase()}`), game: true },
    { connection: telnet(GAME_IP), game: true },
    { connection: telnet(OTHER_IP), game: false },
    { connection: telnet(`evil${D}`), game: false },
    { connection: telnet(''), game: false },
  ])('$connection is the game: $game', ({ connection, game }) => {
    expect(isGameHost(connection)).toBe(game);
  });

  it('makes a user profile on the game server a game profile', () => {
    expect(isGameProfile({ ...newProfile(), connection: telnet(GAME_IP) })).toBe(true);
    expect(isGameProfile({ ...newProfile(), connection: telnet('mud.example.org') })).toBe(false);
    expect(isGameProfile({ ...builtInProfile(), connection: telnet('mud.example.org') })).toBe(true);
  });
});

describe('templates', () => {
  it('builds the built-in profile', () => {
    expect(builtInProfile()).toEqual({
      id: 'dovetide',
      name: 'Dovetide',
      connection: { kind: 'websocket', url: GAME_WS_URL },
      login: builtInLoginPatterns(),
      characters: [],
      builtIn: true,
      builtInVersion: 2,
      separator: ';',
      automation: emptyAutomationSet(),
      allowSoundDownloads: true,
      asciiOnly: true,
    });
    expect(GAME_WS_URL).toMatch(/^wss?:\/\/.+\/ws$/);
  });

  it('recognises the logged-in line with the web address, its dots escaped', () => {
    const loggedIn = new RegExp(builtInLoginPatterns().loggedIn, 'im');
    expect(loggedIn.test(`News and updates: ${GAME_WEB_URL}`)).toBe(true);
    expect(loggedIn.test('Reconnecting. Type replay to see missed tells.')).toBe(true);
    expect(builtInLoginPatterns().loggedIn).toBe(`^News and updates: ${GAME_WEB_URL.replaceAll('.', '\\.')}|^Reconnecting\\. Type replay`);
  });

  it('builds a new profile and character with fresh ids', () => {
    const profile = newProfile();
    expect(profile).toMatchObject({
      name: 'New MUD',
      connection: { kind: 'telnet', host: '', port: 4000, tls: false },
      login: { name: '', password: '^Password:', newName: '', wrongPassword: '', loggedIn: '', elsewhere: '' },
      characters: [],
      separator: ';',
      allowSoundDownloads: false,
      asciiOnly: false,
    });
    expect(profile).not.toHaveProperty('builtIn');
    expect(newProfile().id).not.toBe(profile.id);
    const character = newCharacter('Ayla', true);
    expect(character).toMatchObject({ name: 'Ayla', autoLogin: true, connectAtLaunch: true, automation: emptyAutomationSet() });
    expect(secretAccount(profile, character)).toBe(`${profile.id}/${character.id}`);
  });

  it.each([
    { connection: { kind: 'telnet', host: 'mud.example.org', port: 4000, tls: true } as const, label: 'mud.example.org:4000 (TLS)' },
    { connection: { kind: 'telnet', host: 'mud.example.org', port: 23, tls: false } as const, label: 'mud.example.org:23' },
    { connection: ws('wss://Mud.example.org:8443/ws'), label: 'wss://Mud.example.org:8443/ws' },
  ])('labels $connection as $label', ({ connection, label }) => {
    expect(connectionLabel(connection)).toBe(label);
  });
});

describe('PASSWORD_COMMAND_PATTERN', () => {
  it.each([
    ['password secret', true],
    ['  PASS old new', true],
    ['passw x', true],
    ['pa old new', true],
    ['\tpassword\tx', true],
    ['pass word', false],
    ['passwordx word', false],
    ['p old new', false],
    ['say password x', false],
    ['password', false],
    ['connect Ann hunter2', true],
    ['CONNECT "Ann Lee" hunter2', true],
    ['create Ann hunter2', true],
    ['@password old=new', true],
    ['connect Ann', false],
    ['create', false],
    ['say connect Ann hunter2', false],
    ['@passwordx old=new', false],
  ])('%j matches: %s', (command, matches) => {
    expect(PASSWORD_COMMAND_PATTERN.test(command)).toBe(matches);
  });
});
