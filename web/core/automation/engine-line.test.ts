import { describe, expect, it } from 'vitest';
import type { ScopeSets } from './engine';
import { AutomationEngine, SLOW_RULE_MS } from './engine';
import type { ActionItem, AutomationSet } from './items';
import { WHOLE_LINE } from './line-effects';
import { normalizeAutomation } from './normalize';
import { compilePattern } from './patterns';

type Raw = Record<string, unknown>;

/** A set from plain partial items, filled in as a saved document would be. */
function set(lists: Partial<Record<keyof AutomationSet, unknown>> = {}): AutomationSet {
  return normalizeAutomation(lists);
}

function engineWith(scopes: Partial<ScopeSets>, now?: () => number): AutomationEngine {
  const full: ScopeSets = { global: set(), profile: set(), character: null, separator: ';', ...scopes };
  return new AutomationEngine(() => full, now && { now });
}

describe('line effects', () => {
  it.each<[string, Raw[], string, Raw[]]>([
    ['a ranged highlight', [{ pattern: 'orc', fg: '#ff0000' }], 'An orc arrives.', [{ start: 3, end: 6, fg: '#ff0000', bg: '' }]],
    [
      'a whole-line highlight',
      [{ pattern: 'orc', bg: '#002200', wholeLine: true }],
      'An orc arrives.',
      [{ start: WHOLE_LINE, end: WHOLE_LINE, fg: '', bg: '#002200' }],
    ],
    ['a highlight without colours', [{ pattern: 'orc' }], 'An orc arrives.', []],
    ['a switched-off highlight', [{ pattern: 'orc', fg: '#ff0000', enabled: false }], 'An orc arrives.', []],
    ['a highlight in a folder switched off', [{ pattern: 'orc', fg: '#ff0000', folder: 'f' }], 'An orc arrives.', []],
    ['a highlight that does not match', [{ pattern: 'troll', fg: '#ff0000' }], 'An orc arrives.', []],
    [
      'two highlights, the first painted last',
      [
        { pattern: 'orc', fg: '#111111' },
        { pattern: 'arrives', fg: '#222222' },
      ],
      'An orc arrives.',
      [
        { start: 7, end: 14, fg: '#222222', bg: '' },
        { start: 3, end: 6, fg: '#111111', bg: '' },
      ],
    ],
  ])('%s', (_, highlights, line, expected) => {
    const global = set({ highlights, disabledFolders: ['f'] });
    expect(engineWith({ global }).lineEffects(line, false).highlights).toEqual(expected);
  });

  it('paints a character highlight over a global one on the same text', () => {
    const engine = engineWith({
      global: set({ highlights: [{ pattern: 'orc', fg: '#00ff00' }] }),
      character: set({ highlights: [{ pattern: 'orc', fg: '#ff0000' }] }),
    });
    expect(engine.lineEffects('An orc.', false).highlights.map((span) => span.fg)).toEqual(['#00ff00', '#ff0000']);
  });

  it.each<[string, Raw[], { start: number; end: number; text: string }[]]>([
    [
      'overlapping: the earlier action wins',
      [
        { pattern: 'big orc', substitute: 'ORC' },
        { pattern: 'orc arrives', substitute: 'X' },
      ],
      [{ start: 2, end: 9, text: 'ORC' }],
    ],
    [
      'apart: both, sorted by start',
      [
        { pattern: 'arrives', substitute: 'comes' },
        { pattern: 'big', substitute: 'huge' },
      ],
      [
        { start: 2, end: 5, text: 'huge' },
        { start: 10, end: 17, text: 'comes' },
      ],
    ],
    [
      'touching ranges do not overlap',
      [
        { pattern: 'big ', substitute: 'a ' },
        { pattern: 'orc', substitute: 'troll' },
      ],
      [
        { start: 2, end: 6, text: 'a ' },
        { start: 6, end: 9, text: 'troll' },
      ],
    ],
    [
      'filled with captures and variables',
      [{ pattern: 'A %1 %2 arrives', substitute: '%2 (@mood %1)' }],
      [{ start: 0, end: 17, text: 'orc (angry big)' }],
    ],
    ['an empty match substitutes nothing', [{ pattern: '^', match: 'regex', substitute: '>> ' }], []],
  ])('substitutions %s', (_, actions, expected) => {
    const global = set({ actions, variables: { mood: 'angry' } });
    expect(engineWith({ global }).lineEffects('A big orc arrives.', false).substitutions).toEqual(expected);
  });

  it('lets every matching action act, each with all its effects', () => {
    const actions = [
      { id: 'flee', pattern: '%1 attacks you', send: 'flee;say @who hit me: %1' },
      { id: 'gag', pattern: 'attacks', gag: true },
      { id: 'bell', pattern: 'attacks', sound: { file: 'bell.ogg', channel: 'music', volume: 30 } },
      { id: 'lua', pattern: 'attacks', send: 'print(matches[1])', lua: true },
      { id: 'quiet', pattern: 'attacks', send: '  ' },
      { id: 'off', pattern: 'attacks', send: 'no', enabled: false },
      { id: 'nothing', pattern: 'attacks', send: ';;' },
    ];
    const effects = engineWith({ global: set({ actions, variables: { who: 'Ann' } }) }).lineEffects('The orc attacks you!', false);
    expect(effects.gag).toBe(true);
    expect(effects.sends).toEqual([{ actionId: 'flee', commands: ['flee', 'say Ann hit me: The orc'] }]);
    expect(effects.sounds).toEqual([{ file: 'bell.ogg', channel: 'music', volume: 30 }]);
    expect(effects.lua.map((hit) => [hit.action.id, hit.matches])).toEqual([['lua', ['attacks']]]);
    expect(effects.slow).toEqual([]);
  });

  it('applies a rule added or switched on between two lines to the second', () => {
    const global = set({ highlights: [{ pattern: 'orc', fg: '#ff0000', enabled: false }] });
    const engine = engineWith({ global });
    expect(engine.onLine('An orc.')).toMatchObject({ highlights: [], sends: [], gag: false });
    global.highlights[0].enabled = true;
    expect(engine.onLine('An orc.').highlights).toEqual([{ start: 3, end: 6, fg: '#ff0000', bg: '' }]);
    global.actions.push(...set({ actions: [{ pattern: 'orc', gag: true }] }).actions);
    expect(engine.onLine('A troll.')).toMatchObject({ highlights: [], gag: false });
    expect(engine.onLine('An orc.').gag).toBe(true);
  });

  it('cuts an action send at 200 commands', () => {
    const global = set({ actions: [{ pattern: 'x', send: Array(300).fill('c').join(';') }] });
    expect(engineWith({ global }).lineEffects('x', false).sends[0].commands).toHaveLength(200);
  });
});

/** An action whose every search costs `ms` on the test clock: its compiled expression moves the clock. */
function costly(clock: { now: number; matches: number }, pattern: string, ms: number): ActionItem {
  const action = set({ actions: [{ pattern, send: `saw ${pattern}` }] }).actions[0];
  const expression = compilePattern(pattern, action.match)!;
  expression.exec = (text) => {
    clock.now += ms;
    clock.matches += 1;
    return RegExp.prototype.exec.call(expression, text);
  };
  return action;
}

describe('the slow-rule guard', () => {
  it('switches off a 150 ms rule, lists it, and still applies its effects to the line', () => {
    const clock = { now: 0, matches: 0 };
    const global = set({ actions: [{ pattern: 'quick', send: 'fast' }] });
    global.actions.push(costly(clock, 'slow orc', 150));
    const engine = engineWith({ global }, () => clock.now);
    const effects = engine.onLine('quick slow orc');
    expect(effects).toMatchObject({ slow: ['slow orc'], slowPass: false });
    expect(clock.matches).toBe(1);
    expect(effects.sends.map((send) => send.commands)).toEqual([['fast'], ['saw slow orc']]);
    expect(global.actions.map((action) => action.enabled)).toEqual([true, false]);
    expect(engine.onLine('quick slow orc').sends).toHaveLength(1);
  });

  it('says a pass is slow when many rules are slow together, switching none off and matching each once', () => {
    const clock = { now: 0, matches: 0 };
    const global = set();
    for (const pattern of ['slow a', 'slow b', 'slow c']) global.actions.push(costly(clock, pattern, 40));
    const engine = engineWith({ global }, () => clock.now);

    const first = engine.onLine('slow a slow b slow c');
    expect(first).toMatchObject({ slow: [], slowPass: true });
    expect(first.sends).toHaveLength(3);
    expect(clock.matches).toBe(3);
    expect(engine.onLine('slow a slow b slow c')).toMatchObject({ slow: [], slowPass: true });
    expect(clock.matches).toBe(6);
    expect(global.actions.every((action) => action.enabled)).toBe(true);
  });

  it.each<[number, number[]]>([
    [SLOW_RULE_MS, []],
    [SLOW_RULE_MS + 1, [SLOW_RULE_MS + 1]],
  ])('a rule of %i ms on its own: switched off %j', (ms, slow) => {
    const clock = { now: 0, matches: 0 };
    const global = set();
    global.actions.push(costly(clock, `slow ${ms}`, ms));
    expect(engineWith({ global }, () => clock.now).onLine(`slow ${ms}`).slow).toEqual(slow.map((ms) => `slow ${ms}`));
  });
});

describe('lookups', () => {
  const character = set({
    keys: [{ id: 'k-char', key: 'F1', send: 'char' }],
    timers: [{ id: 't-char', seconds: 5, send: 'c', folder: 'combat' }],
    scripts: [{ id: 's-char', name: 'Mine', code: '' }],
  });
  const profile = set({
    keys: [
      { id: 'k-off', key: 'F2', send: 'off', enabled: false },
      { id: 'k-prof', key: 'F2', send: 'prof' },
    ],
    actions: [{ id: 'dup', pattern: 'in profile' }],
    scripts: [{ id: 's-prof', name: 'Ours', code: '' }],
  });
  const global = set({
    aliases: [{ id: 'a1', pattern: 'k %1' }],
    actions: [{ id: 'dup', pattern: 'in global' }],
    highlights: [{ id: 'h1', pattern: 'orc', fg: '#ff0000' }],
    keys: [{ id: 'k-glob', key: 'F1', send: 'glob' }],
    timers: [
      { id: 't-blank', seconds: 5, send: ' ' },
      { id: 't-glob', seconds: 30, send: 'g', enabled: false },
      { id: 't-live', seconds: 60, send: 'save' },
    ],
    scripts: [
      { id: 's-glob', name: 'All', code: '' },
      { id: 's-off', name: 'Off', code: '', enabled: false },
    ],
  });
  const engine = engineWith({ character, profile, global });

  it.each<[string, string | null]>([
    ['F1', 'k-char'],
    ['F2', 'k-prof'],
    ['F3', null],
  ])('key %j is %j', (combo, id) => {
    expect(engine.key(combo)?.id ?? null).toBe(id);
  });

  it('runs live timers with something to send, in lookup order', () => {
    expect(engine.timers().map((timer) => timer.id)).toEqual(['t-char', 't-live']);
  });

  it('loads live scripts global first', () => {
    expect(engine.scripts().map((script) => script.id)).toEqual(['s-glob', 's-prof', 's-char']);
  });

  it.each<[string, { kind: string; label: string } | null]>([
    ['a1', { kind: 'alias', label: 'k %1' }],
    ['dup', { kind: 'action', label: 'in profile' }],
    ['t-glob', { kind: 'timer', label: 'every 30s' }],
    ['k-off', { kind: 'key', label: 'F2' }],
    ['s-off', { kind: 'script', label: 'Off' }],
    ['h1', null],
    ['missing', null],
  ])('find %j gives %j', (id, label) => {
    expect(engine.find(id)).toEqual(label);
  });

  it.each<[string, Raw[], boolean]>([
    ['nothing', [{ send: 'x' }], false],
    ['a Lua action', [{ send: 'x', lua: true }], true],
    ['a switched-off Lua action', [{ send: 'x', lua: true, enabled: false }], false],
    ['a script', [], true],
  ])('usesLua with %s: %j', (what, actions, uses) => {
    const scripts = what === 'a script' ? [{ code: '' }] : [];
    expect(engineWith({ profile: set({ actions, scripts }) }).usesLua()).toBe(uses);
  });

  it('switches off the first action with an id, sets in lookup order', () => {
    const sets = { profile: set({ actions: [{ id: 'dup', pattern: 'p' }] }), global: set({ actions: [{ id: 'dup', pattern: 'g' }] }) };
    expect(engineWith(sets).disableAction('dup')?.pattern).toBe('p');
    expect([sets.profile.actions[0].enabled, sets.global.actions[0].enabled]).toEqual([false, true]);
    expect(engineWith(sets).disableAction('none')).toBeNull();
  });
});

describe('setFolder', () => {
  function folders() {
    const sets = {
      character: set({ aliases: [{ pattern: 'x', folder: 'combat' }] }),
      profile: set({ timers: [{ seconds: 1, send: 'x', folder: 'combat' }], disabledFolders: ['combat'] }),
      global: set({ highlights: [{ pattern: 'x', folder: 'other' }] }),
    };
    return { sets, engine: engineWith(sets) };
  }
  const disabled = (sets: ReturnType<typeof folders>['sets']) => [
    sets.character.disabledFolders,
    sets.profile.disabledFolders,
    sets.global.disabledFolders,
  ];

  it.each<[string, string, boolean, boolean, string[][]]>([
    ['an unused folder', 'nowhere', false, false, [[], ['combat'], []]],
    ['a folder off where it is on', 'combat', false, true, [['combat'], ['combat'], []]],
    ['a folder on where it is off', 'combat', true, true, [[], [], []]],
    ['a folder on where it is already on', 'other', true, false, [[], ['combat'], []]],
  ])('%s', (_, name, on, changed, expected) => {
    const { sets, engine } = folders();
    expect(engine.setFolder(name, on)).toBe(changed);
    expect(disabled(sets)).toEqual(expected);
  });

  it('answers false when the same switch comes again', () => {
    const { engine } = folders();
    expect([engine.setFolder('combat', false), engine.setFolder('combat', false)]).toEqual([true, false]);
  });
});
