import { describe, expect, it } from 'vitest';
import {
  isIpLiteral,
  isPlainNamePart,
  isSoundName,
  isSoundUrlAllowed,
  joinUrl,
  looksLikeAudio,
  soundFolderName,
  soundHost,
} from './sound-rules';

describe('isSoundName', () => {
  it.each([
    ['rain.ogg', true],
    ['weather/storm/thunder.WAV', true],
    ['Bell (old) 2.Mp3', true],
    ["d'or_-1.opus", true],
    ['Ünïcødé/雨.flac', true],
    ['٣.m4a', true],
    // A bare extension passes here; the host then answers with its own error.
    ['ogg', true],
    ['', false],
    ['../x.ogg', false],
    ['a/../x.ogg', false],
    ['a\\x.ogg', false],
    ['c:x.ogg', false],
    ['.hidden.ogg', false],
    ['folder./x.ogg', false],
    ['folder /x.ogg', false],
    ['a//x.ogg', false],
    ['/x.ogg', false],
    ['CON.ogg', false],
    ['sub/nul .mp3', false],
    ['com1.wav', false],
    ['LPT¹.wav', false],
    ['com10.wav', true],
    ['console.wav', true],
    ['x.txt', false],
    ['x.ogg.exe', false],
    ['x', false],
    ['semi;colon.ogg', false],
    ['tab\tname.ogg', false],
    ['a'.repeat(196) + '.ogg', true],
    ['a'.repeat(197) + '.ogg', false],
    ['雨'.repeat(196) + '.ogg', true],
    ['😀'.repeat(196) + '.ogg', false],
  ])('%j → %s', (name, expected) => {
    expect(isSoundName(name)).toBe(expected);
  });

  it('a part that only ends in a blank before the extension dot is plain', () => {
    expect(isPlainNamePart('aux .ogg')).toBe(false);
    expect(isPlainNamePart('auxiliary.ogg')).toBe(true);
  });
});

describe('soundFolderName', () => {
  it.each([
    ['Dovetide', 'Dovetide'],
    ['Dark/Realm: 2', 'Dark_Realm_ 2'],
    ['  ..The Mud.. ', 'The Mud'],
    ['. . .', 'MUD'],
    ['', 'MUD'],
    ['con', '_con'],
    ['PRN', '_PRN'],
    ['Com3.old', '_Com3.old'],
    ['a'.repeat(90), 'a'.repeat(80)],
    // The "_" in front pushes it over 80 code points: cut again, trailing dots and blanks go.
    ['aux.' + 'a'.repeat(74) + '.b', '_aux.' + 'a'.repeat(74)],
    ['Ünïcødé 世界', 'Ünïcødé 世界'],
  ])('%j → %j', (mud, folder) => {
    expect(soundFolderName(mud)).toBe(folder);
  });
});

describe('soundHost and isIpLiteral', () => {
  it.each([
    [{ kind: 'telnet' as const, host: 'mud.example.org', port: 4000, tls: false }, 'mud.example.org'],
    [{ kind: 'websocket' as const, url: 'wss://Play.Example.org:8443/ws' }, 'play.example.org'],
    [{ kind: 'websocket' as const, url: 'wss://[::1]:9/ws' }, '[::1]'],
    [{ kind: 'websocket' as const, url: 'not an address' }, ''],
  ])('%j → %j', (connection, host) => {
    expect(soundHost(connection)).toBe(host);
  });

  it.each([
    ['127.0.0.2', true],
    ['::1', true],
    ['[::1]', true],
    ['10.0x1', true],
    ['mud.example', false],
    ['mud.', false],
    ['host1', false],
    ['1', true],
  ])('%j is an IP literal: %s', (host, expected) => {
    expect(isIpLiteral(host)).toBe(expected);
  });
});

describe('isSoundUrlAllowed', () => {
  it.each([
    ['https://example.org/a.ogg', 'example.org', true],
    ['HTTPS://Example.org/a.ogg', 'EXAMPLE.org.', true],
    ['https://example.org./a.ogg', 'example.org', true],
    ['https://cdn.sounds.example.org/a.ogg', 'example.org', true],
    ['https://example.org/a.ogg', 'play.example.org', true],
    ['https://org/a.ogg', 'example.org', false],
    ['https://badexample.org/a.ogg', 'example.org', false],
    ['https://example.org.evil.net/a.ogg', 'example.org', false],
    ['https://example.org/a.ogg', 'example.org..', false],
    ['http://example.org/a.ogg', 'example.org', false],
    ['https:///a.ogg', 'example.org', false],
    ['https://\\example.org/a.ogg', 'example.org', false],
    ['https://user@example.org/a.ogg', 'example.org', false],
    ['https://user:pw@example.org/a.ogg', 'example.org', false],
    ['https://evil.net\\@example.org/a.ogg', 'example.org', false],
    ['https://example.org/a.ogg', '', false],
    ['https://127.0.0.2:8443/a.ogg', '127.0.0.2', true],
    ['https://127.0.0.3/a.ogg', '127.0.0.2', false],
    ['https://[::1]/a.ogg', '::1', true],
    ['https://[::1]/a.ogg', '[::1]', true],
    ['https://[::2]/a.ogg', '::1', false],
    ['https://1.example.org/a.ogg', '10.0.0.1', false],
    ['https://10.0.0.1/a.ogg', 'example.org', false],
    ['not an address', 'example.org', false],
  ])('%j for %j → %s', (address, mudHost, expected) => {
    expect(isSoundUrlAllowed(address, mudHost)).toBe(expected);
  });
});

describe('looksLikeAudio', () => {
  const bytes = (...parts: (string | number[])[]) =>
    Uint8Array.from(parts.flatMap((part) => (typeof part === 'string' ? [...part].map((c) => c.charCodeAt(0)) : part)));
  it.each([
    ['Ogg', bytes('OggS', [0, 2]), true],
    ['MP3 with a tag', bytes('ID3', [4, 0]), true],
    ['MP3 frame', bytes([0xff, 0xfb, 0x90]), true],
    ['ADTS AAC', bytes([0xff, 0xf1]), true],
    ['FLAC', bytes('fLaC'), true],
    ['WAVE', bytes('RIFF', [0, 0, 0, 0], 'WAVE'), true],
    ['RIFF of another kind', bytes('RIFF', [0, 0, 0, 0], 'AVI '), false],
    ['MP4', bytes([0, 0, 0, 0x20], 'ftypM4A '), true],
    ['a web page', bytes('<!doctype html>'), false],
    ['one byte 0xFF', bytes([0xff]), false],
    ['0xFF then a low byte', bytes([0xff, 0xd8]), false],
    ['nothing', bytes(), false],
  ])('%s → %s', (_, file, expected) => {
    expect(looksLikeAudio(file)).toBe(expected);
  });
});

describe('joinUrl', () => {
  it.each([
    ['https://h/sounds/', 'weather/rain on roof.ogg', 'https://h/sounds/weather/rain on roof.ogg'],
    ['https://h/sounds', 'a.ogg', 'https://h/sounds/a.ogg'],
    ['', 'a.ogg', ''],
  ])('%j + %j → %j', (base, name, address) => {
    expect(joinUrl(base, name)).toBe(address);
  });
});
