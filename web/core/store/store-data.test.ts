import { describe, expect, it } from 'vitest';
import { builtInConnection, builtInProfile, newProfile } from '../profiles/profiles';
import { defaultSettings } from '../settings/settings';
import { defaultStoreData, isReadableStoreDocument, normalizeHistory, normalizeStoreData } from './store-data';

const desktop = { webClient: false };
const web = { webClient: true };
const round = <T>(value: T): T => JSON.parse(JSON.stringify(value));
const stored = (over: Record<string, unknown> = {}) => ({ ...round(defaultStoreData()), ...over });

describe('normalizeStoreData', () => {
  it.each([
    ['nothing', undefined],
    ['null', null],
    ['a list', []],
    ['version 2', stored({ version: 2 })],
    ['version "1"', stored({ version: '1' })],
    ['profiles that are not a list', stored({ profiles: { a: 1 } })],
  ])('gives the defaults for %s', (_, document) => {
    const data = normalizeStoreData(document, desktop);
    expect({ ...data, global: null }).toEqual({ ...defaultStoreData(), global: null });
    expect(data.global.keys).toHaveLength(13);
  });

  it.each([
    ['logDays 45', { logDays: 45 }, 'logDays', 0],
    ['logDays 30', { logDays: 30 }, 'logDays', 30],
    ['logging "no"', { logging: 'no' }, 'logging', true],
    ['logging false', { logging: false }, 'logging', false],
    ['showPickerAtLaunch 1', { showPickerAtLaunch: 1 }, 'showPickerAtLaunch', false],
    ['confirmQuit null', { confirmQuit: null }, 'confirmQuit', true],
    ['meter false', { meter: false }, 'meter', false],
  ])('reads settings with %s', (_, settings, key, loaded) => {
    const data = normalizeStoreData(stored({ settings: { ...defaultSettings(), ...settings } }), desktop);
    expect(data.settings[key as keyof typeof data.settings]).toEqual(loaded);
  });

  it('drops unknown settings keys', () => {
    const data = normalizeStoreData(stored({ settings: { ...defaultSettings(), extra: 1 } }), desktop);
    expect(Object.keys(data.settings)).not.toContain('extra');
  });

  it('puts a missing built-in profile first and keeps the others', () => {
    const mine = { ...round(newProfile()), id: 'mine', name: 'Mine' };
    const data = normalizeStoreData(stored({ profiles: [mine] }), desktop);
    expect(data.profiles.map((profile) => profile.id)).toEqual(['dovetide', 'mine']);
  });

  it.each([
    ['desktop app', desktop, { kind: 'telnet', host: 'elsewhere.example', port: 23, tls: false }],
    ['web client', web, builtInConnection()],
  ])('in the %s gives the built-in profile its connection', (_, options, connection) => {
    const game = { ...round(builtInProfile()), connection: { kind: 'telnet', host: 'elsewhere.example', port: 23, tls: false } };
    expect(normalizeStoreData(stored({ profiles: [game] }), options).profiles[0].connection).toEqual(connection);
  });

  it.each([
    ['absent', undefined, 13],
    ['null', null, 0],
    ['with one key', { keys: [{ key: 'F1', send: 'look' }] }, 1],
  ])('reads a global set %s', (_, global, keys) => {
    expect(normalizeStoreData(stored({ global }), desktop).global.keys).toHaveLength(keys);
  });

  it.each([
    ['a list of texts', ['dovetide/bob', 3], ['dovetide/bob']],
    ['not a list', 'dovetide/bob', []],
  ])('reads declinedSaves as %s', (_, declinedSaves, loaded) => {
    expect(normalizeStoreData(stored({ declinedSaves }), desktop).declinedSaves).toEqual(loaded);
  });

  it.each([
    [undefined, ''],
    [7, ''],
    ['return {}', 'return {}'],
  ])('reads globalStorage %j as %j', (globalStorage, loaded) => {
    expect(normalizeStoreData(stored({ globalStorage }), desktop).globalStorage).toBe(loaded);
  });

  it('cuts the stored history to the history size', () => {
    const lines = Array.from({ length: 30 }, (_, i) => `l${i}`);
    const settings = { ...defaultSettings(), input: { ...defaultSettings().input, historySize: 20 } };
    const data = normalizeStoreData(stored({ settings, history: { 'dovetide/-': lines } }), desktop);
    expect(data.history['dovetide/-']).toEqual(lines.slice(10));
  });
});

describe('isReadableStoreDocument', () => {
  it.each([
    [stored(), true],
    [stored({ profiles: [] }), true],
    [stored({ version: 2 }), false],
    [stored({ profiles: null }), false],
    [5, false],
    ['text', false],
  ])('%j is readable: %s', (document, readable) => {
    expect(isReadableStoreDocument(document)).toBe(readable);
  });
});

describe('normalizeHistory', () => {
  it('keeps the first 500 of 600 keys, in document order', () => {
    const value = Object.fromEntries(Array.from({ length: 600 }, (_, i) => [`p/${i}`, ['look']]));
    const keys = Object.keys(normalizeHistory(value, 200));
    expect(keys).toHaveLength(500);
    expect([keys[0], keys[499]]).toEqual(['p/0', 'p/499']);
  });

  it.each([
    ['a 4001-character line is dropped', ['a', 'x'.repeat(4001), 'b'], 200, ['a', 'b']],
    ['a 4000-character line stays', ['x'.repeat(4000)], 200, ['x'.repeat(4000)]],
    ['entries that are not texts are dropped', ['a', 5, null, 'b'], 200, ['a', 'b']],
    ['a list keeps its last lines', ['a', 'b', 'c'], 2, ['b', 'c']],
  ])('%s', (_, lines, size, kept) => {
    expect(normalizeHistory({ 'p/-': lines }, size)).toEqual({ 'p/-': kept });
  });

  it.each([
    ['a list', [['look']]],
    ['a text', 'look'],
    ['null', null],
  ])('gives an empty history for %s', (_, value) => {
    expect(normalizeHistory(value, 200)).toEqual({});
  });

  it('drops members that are not lists and keeps "__proto__" as a plain key', () => {
    const history = normalizeHistory(JSON.parse('{"a/-": "look", "__proto__": ["x"], "b/-": ["y"]}'), 200);
    expect(Object.keys(history)).toEqual(['__proto__', 'b/-']);
    expect(Object.getPrototypeOf(history)).toBe(Object.prototype);
  });
});
