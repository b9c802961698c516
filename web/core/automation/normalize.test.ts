import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { normalizeAutomation } from './normalize';
import { COLOUR_TEXT, MAX_LIST_ITEMS, VARIABLE_NAME, defaultGlobalAutomation, emptyAutomationSet, type AutomationSet } from './items';
import { MATCH_MODES } from './match-mode';

let counter = 0;
const makeId = (): string => `new-${++counter}`;
const load = (raw: unknown): AutomationSet => normalizeAutomation(raw, makeId);
const first = <K extends keyof AutomationSet>(list: K, item: unknown): AutomationSet[K] => load({ [list]: [item] })[list];

describe('normalizeAutomation', () => {
  it.each([null, 7, 'text', [], true])('gives an empty set for %j', (raw) => {
    expect(load(raw)).toEqual(emptyAutomationSet());
  });

  it('keeps the first 5000 valid items and skips elements that are not objects', () => {
    const alias = { pattern: 'x', send: 'y' };
    expect(load({ aliases: Array(6000).fill(alias) }).aliases).toHaveLength(MAX_LIST_ITEMS);
    const mixed = [7, null, [], ...Array(MAX_LIST_ITEMS).fill(alias), { pattern: 'last' }];
    const aliases = load({ aliases: mixed }).aliases;
    expect(aliases).toHaveLength(MAX_LIST_ITEMS);
    expect(aliases.every((item) => item.pattern === 'x')).toBe(true);
  });

  it('fills common fields and drops fields it does not know, in field order', () => {
    const [alias] = first('aliases', { id: '', enabled: 'yes', folder: 3, pattern: 'k %1', match: 'regex', lua: 1, extra: true });
    expect(Object.keys(alias)).toEqual(['id', 'enabled', 'folder', 'pattern', 'match', 'send', 'lua']);
    expect(alias).toMatchObject({ enabled: true, folder: '', pattern: 'k %1', match: 'regex', send: '', lua: false });
    expect(alias.id).toMatch(/^new-/);
    expect(first('aliases', { id: 'kept' })[0].id).toBe('kept');
  });

  it.each([
    { kind: 'aliases', match: 'exact' },
    { kind: 'actions', match: 'contains' },
    { kind: 'highlights', match: 'contains' },
  ] as const)('gives $kind the match mode $match for an unknown one', ({ kind, match }) => {
    expect(first(kind, { match: 'Regex' })[0].match).toBe(match);
  });

  it.each([
    { seconds: 0.4, loaded: 1 },
    { seconds: 100000, loaded: 86400 },
    { seconds: '30', loaded: 30 },
    { seconds: ' 2.5 ', loaded: 3 },
    { seconds: null, loaded: 1 },
    { seconds: undefined, loaded: null },
    { seconds: '', loaded: null },
    { seconds: true, loaded: null },
    { seconds: [7], loaded: null },
    { seconds: '0x10', loaded: null },
    { seconds: 'Infinity', loaded: null },
  ])('a timer with seconds $seconds loads with $loaded', ({ seconds, loaded }) => {
    const timers = first('timers', { seconds, send: 'look' });
    expect(timers.length ? timers[0].seconds : null).toBe(loaded);
  });

  it.each([
    { sound: { file: 'a.ogg', volume: 70.5 }, loaded: { file: 'a.ogg', channel: 'effects', volume: 71 } },
    { sound: { file: 'a.ogg' }, loaded: { file: 'a.ogg', channel: 'effects', volume: 50 } },
    { sound: { file: 'a.ogg', volume: '' }, loaded: { file: 'a.ogg', channel: 'effects', volume: 50 } },
    { sound: { file: 'a.ogg', volume: null, channel: 'music' }, loaded: { file: 'a.ogg', channel: 'music', volume: 0 } },
    { sound: { file: 'a.ogg', volume: -5, channel: 'ambience' }, loaded: { file: 'a.ogg', channel: 'ambience', volume: 0 } },
    { sound: { file: 'a.ogg', volume: '300', channel: 'Music' }, loaded: { file: 'a.ogg', channel: 'effects', volume: 100 } },
    { sound: { volume: 50 }, loaded: null },
    { sound: { file: '' }, loaded: null },
    { sound: 'a.ogg', loaded: null },
  ])('an action sound $sound loads as $loaded', ({ sound, loaded }) => {
    const [action] = first('actions', { pattern: 'x', sound });
    expect(action.sound).toEqual(loaded);
    expect(action.pattern).toBe('x');
  });

  it.each([
    { fg: 'red', loaded: '' },
    { fg: '#abc', loaded: '' },
    { fg: '#ABCDEF', loaded: '#ABCDEF' },
    { fg: '#12345g', loaded: '' },
    { fg: 0x123456, loaded: '' },
  ])('a highlight colour $fg loads as "$loaded"', ({ fg, loaded }) => {
    const [highlight] = first('highlights', { fg, bg: fg });
    expect(highlight.fg).toBe(loaded);
    expect(highlight.bg).toBe(loaded);
  });

  it('drops a key item without a key and names an unnamed script', () => {
    expect(first('keys', { key: '', send: 'x' })).toEqual([]);
    expect(first('keys', { send: 'x' })).toEqual([]);
    expect(first('scripts', { name: '', code: 'x()' })[0]).toMatchObject({ name: 'Untitled script', code: 'x()' });
    expect(first('scripts', { name: 5, code: 5 })[0]).toMatchObject({ name: 'Untitled script', code: '' });
  });

  it('keeps variables by name rule and text form', () => {
    const vars = load({
      variables: { '1st': 'a', ['a'.repeat(65)]: 'b', ['a'.repeat(64)]: 'c', 'a-b': 'd', hp: 12, dead: false, none: null, list: [1, 'a'] },
    }).variables;
    expect(vars).toEqual({ ['a'.repeat(64)]: 'c', hp: '12', dead: 'false', none: '', list: '[1,"a"]' });
  });

  it('drops a value past 65536 characters, and one past the running total, but walks on', () => {
    const values: Record<string, string> = { huge: 'y'.repeat(65537), max: 'm'.repeat(65536) };
    for (let i = 0; i < 7; i++) values[`v${i}`] = 'x'.repeat(60000);
    Object.assign(values, { over: 'o'.repeat(40000), small: 's'.repeat(100) });
    const names = Object.keys(load({ variables: values }).variables);
    expect(names).toEqual(['max', 'v0', 'v1', 'v2', 'v3', 'v4', 'v5', 'v6', 'small']);
  });

  it('keeps a variable named __proto__ as an own member', () => {
    const vars = load(JSON.parse('{"variables": {"__proto__": "x", "constructor": "y"}}')).variables;
    expect(Object.getPrototypeOf(vars)).toBe(Object.prototype);
    expect(Object.entries(vars)).toEqual([
      ['__proto__', 'x'],
      ['constructor', 'y'],
    ]);
  });

  it('keeps the texts of disabledFolders, at most 5000', () => {
    expect(load({ disabledFolders: ['a', 1, null, 'b'] }).disabledFolders).toEqual(['a', 'b']);
    expect(load({ disabledFolders: Array(6000).fill('f') }).disabledFolders).toHaveLength(MAX_LIST_ITEMS);
    expect(load({ disabledFolders: 'a' }).disabledFolders).toEqual([]);
  });

  it('leaves a valid set as it is', () => {
    const set = defaultGlobalAutomation(makeId);
    expect(load(JSON.parse(JSON.stringify(set)))).toEqual(set);
  });
});

/** Every member of a set has the type and bounds the rest of the client relies on. */
function expectValid(set: AutomationSet): void {
  expect(Object.keys(set)).toEqual(['aliases', 'actions', 'highlights', 'timers', 'keys', 'scripts', 'variables', 'disabledFolders']);
  const all = [...set.aliases, ...set.actions, ...set.highlights, ...set.timers, ...set.keys, ...set.scripts];
  for (const item of all) {
    expect(typeof item.id === 'string' && item.id !== '').toBe(true);
    expect(typeof item.enabled).toBe('boolean');
    expect(typeof item.folder).toBe('string');
  }
  for (const item of [...set.aliases, ...set.actions, ...set.highlights]) {
    expect(typeof item.pattern).toBe('string');
    expect(MATCH_MODES).toContain(item.match);
  }
  for (const item of [...set.aliases, ...set.actions, ...set.timers, ...set.keys]) {
    expect(typeof item.send).toBe('string');
    expect(typeof item.lua).toBe('boolean');
  }
  for (const action of set.actions) {
    expect(typeof action.gag).toBe('boolean');
    expect(typeof action.substitute).toBe('string');
    if (action.sound) {
      expect(action.sound.file).not.toBe('');
      expect(['effects', 'ambience', 'music']).toContain(action.sound.channel);
      expect(Number.isInteger(action.sound.volume) && action.sound.volume >= 0 && action.sound.volume <= 100).toBe(true);
    } else {
      expect(action.sound).toBeNull();
    }
  }
  for (const highlight of set.highlights) {
    expect(highlight.fg).toMatch(COLOUR_TEXT);
    expect(highlight.bg).toMatch(COLOUR_TEXT);
    expect(typeof highlight.wholeLine).toBe('boolean');
  }
  for (const timer of set.timers) expect(Number.isInteger(timer.seconds) && timer.seconds >= 1 && timer.seconds <= 86400).toBe(true);
  for (const key of set.keys) expect(key.key).not.toBe('');
  for (const script of set.scripts) {
    expect(script.name).not.toBe('');
    expect(typeof script.code).toBe('string');
  }
  for (const [name, value] of Object.entries(set.variables)) {
    expect(name).toMatch(VARIABLE_NAME);
    expect(typeof value).toBe('string');
  }
  for (const folder of set.disabledFolders) expect(typeof folder).toBe('string');
}

const anyField = fc.jsonValue({ maxDepth: 2 });
const item = fc.record(
  {
    id: anyField,
    enabled: anyField,
    folder: anyField,
    pattern: anyField,
    match: fc.oneof(anyField, fc.constantFrom(...MATCH_MODES)),
    send: anyField,
    lua: anyField,
    gag: anyField,
    substitute: anyField,
    fg: anyField,
    bg: anyField,
    wholeLine: anyField,
    seconds: anyField,
    key: anyField,
    name: anyField,
    code: anyField,
    sound: fc.oneof(anyField, fc.record({ file: anyField, channel: anyField, volume: anyField }, { requiredKeys: [] })),
  },
  { requiredKeys: [] },
);
const itemList = fc.oneof(anyField, fc.array(fc.oneof(item, anyField), { maxLength: 8 }));
const anyAutomation = fc.oneof(
  anyField,
  fc.record(
    {
      aliases: itemList,
      actions: itemList,
      highlights: itemList,
      timers: itemList,
      keys: itemList,
      scripts: itemList,
      variables: fc.oneof(anyField, fc.dictionary(fc.string({ maxLength: 6 }), anyField, { maxKeys: 6 })),
      disabledFolders: anyField,
    },
    { requiredKeys: [] },
  ),
);

describe('normalizeAutomation on any JSON value', () => {
  it('answers a valid set, and loading it again changes nothing', () => {
    fc.assert(
      fc.property(anyAutomation, (raw) => {
        const set = load(raw);
        expectValid(set);
        expect(load(JSON.parse(JSON.stringify(set)))).toEqual(set);
      }),
      { numRuns: 500 },
    );
  });
});
