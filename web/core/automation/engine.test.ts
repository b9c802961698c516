import { describe, expect, it } from 'vitest';
import { ALIAS_DEPTH, AutomationEngine, type InputPiece, type ScopeSets } from './engine';
import { emptyAutomationSet, type AliasItem, type AutomationSet } from './items';
import type { MatchMode } from './match-mode';
import { ALIAS_EXPANSIONS, EXPANDS_TOO_FAR_NOTICE, inputNotice, MAX_COMMANDS, newRunContext } from './run-context';

let lastId = 0;

function alias(pattern: string, send: string, more: Partial<AliasItem> = {}): AliasItem {
  return { id: `alias-${++lastId}`, enabled: true, folder: '', pattern, match: 'exact' as MatchMode, send, lua: false, ...more };
}

function set(aliases: AliasItem[] = [], variables: Record<string, string> = {}): AutomationSet {
  return { ...emptyAutomationSet(), aliases, variables };
}

function engineWith(scopes: Partial<ScopeSets>): AutomationEngine {
  const full: ScopeSets = { global: set(), profile: set(), character: null, separator: ';', ...scopes };
  return new AutomationEngine(() => full);
}

function commands(pieces: InputPiece[]): string[] {
  return pieces.map((piece) => ('cmd' in piece ? piece.cmd : `<lua ${piece.alias.pattern}>`));
}

function expand(engine: AutomationEngine, text: string, raw = false) {
  const { pieces, truncated } = engine.pieces(text, newRunContext(false), raw);
  return { commands: commands(pieces), truncated };
}

describe('pieces', () => {
  const aliases = [
    alias('k %1', 'kill %1;get all from corpse'),
    alias('.2n', 'say caught'),
    alias('loop', 'loop'),
    alias('go', '.2n;;look;  '),
    alias('nothing', ''),
    alias('hunt', 'kill @target'),
    alias('relay', 'k %1', { pattern: 'relay %1' }),
    alias('cast %1', 'x', { lua: true }),
    alias('many', Array.from({ length: 300 }, (_, i) => `c${i}`).join(';')),
  ];
  const engine = engineWith({ global: set(aliases, { target: 'orc' }) });

  it.each<[string, string[], boolean?]>([
    ['look;;;north', ['look', 'north']],
    ['', ['']],
    ['   ', ['   ']],
    [' look ', [' look ']],
    ['look; ;north', ['look', 'north']],
    ['k orc', ['kill orc', 'get all from corpse']],
    ['  k orc  ', ['kill orc', 'get all from corpse']],
    ['.2n', ['n', 'n']],
    ['.0n', []],
    ['go', ['n', 'n', 'look']],
    ['nothing;look', ['look']],
    ['hunt', ['kill orc']],
    ['relay troll', ['kill troll', 'get all from corpse']],
    ['cast fire', ['<lua cast %1>']],
    ['loop', ['loop']],
    ['many', Array.from({ length: MAX_COMMANDS }, (_, i) => `c${i}`), true],
    [Array(250).fill('a').join(';'), Array(MAX_COMMANDS).fill('a'), true],
  ])('%j gives %j', (text, expected, truncated = false) => {
    expect(expand(engine, text)).toEqual({ commands: expected, truncated });
  });

  it.each<[string, string[]]>([
    ['a;b', ['a;b']],
    ['.3n', ['.3n']],
    ['.2n', ['say caught']],
    ['k orc', ['kill orc', 'get all from corpse']],
  ])('raw %j gives %j', (text, expected) => {
    expect(expand(engine, text, true)).toEqual({ commands: expected, truncated: false });
  });

  it('gives a Lua alias with its groups', () => {
    const { pieces } = engine.pieces('cast fire', newRunContext(false));
    expect(pieces).toEqual([{ alias: aliases[7], matches: ['cast fire', 'fire'] }]);
  });

  it('cuts at a Lua alias found when the output is full', () => {
    const full = engineWith({ global: set([alias('fill', Array(MAX_COMMANDS).fill('x').join(';')), alias('cast', 'x', { lua: true })]) });
    expect(expand(full, 'fill;cast;after')).toEqual({ commands: Array(MAX_COMMANDS).fill('x'), truncated: true });
  });

  it.each<[string, string, string[]]>([
    ['||', 'a||b||||c', ['a', 'b', 'c']],
    ['', 'a;b', ['a;b']],
    [';', 'say a\\;b;look', ['say a;b', 'look']],
  ])('separator %j splits %j into %j', (separator, text, expected) => {
    expect(expand(engineWith({ separator }), text).commands).toEqual(expected);
  });
});

describe('alias nesting', () => {
  it.each<[boolean, number]>([
    [false, ALIAS_DEPTH],
    [true, ALIAS_DEPTH - 1],
  ])('a self-expanding alias (raw %j) expands %i times and is sent once', (raw, expansions) => {
    const engine = engineWith({ global: set([alias('loop', 'loop')]) });
    const context = newRunContext(false);
    const { pieces, truncated } = engine.pieces('loop', context, raw);
    expect({ commands: commands(pieces), truncated }).toEqual({ commands: ['loop'], truncated: false });
    expect(ALIAS_EXPANSIONS - context.aliasExpansions).toBe(expansions);
  });

  it('sends the text reached at depth 10 unchanged, without lookup', () => {
    const chain = Array.from({ length: 12 }, (_, i) => alias(`a${i}`, `a${i + 1}`));
    expect(expand(engineWith({ global: set(chain) }), 'a0').commands).toEqual([`a${ALIAS_DEPTH}`]);
  });

  it('stops aliases that fan out into blank sends, as a cut', () => {
    // Nine levels of ten parts each would be a thousand million expansions with nothing sent.
    const levels = Array.from({ length: 9 }, (_, i) =>
      alias(
        `f${i}`,
        Array(10)
          .fill(`f${i + 1}`)
          .join(';'),
      ),
    );
    const engine = engineWith({ global: set([...levels, alias('f9', '')]) });
    const context = newRunContext(false);
    expect(engine.pieces('f0;look', context)).toEqual({ pieces: [], truncated: true });
    expect(context.aliasExpansions).toBe(0);
    expect(inputNotice(context)).toBe(EXPANDS_TOO_FAR_NOTICE);
  });

  it('lets every command of a full input come through a ten-deep chain', () => {
    const engine = engineWith({ global: set([alias('loop', 'loop')]) });
    const context = newRunContext(false);
    const { pieces, truncated } = engine.pieces(Array(MAX_COMMANDS).fill('loop').join(';'), context);
    expect({ count: pieces.length, truncated }).toEqual({ count: MAX_COMMANDS, truncated: false });
  });

  it('shares the expansions left across the whole input', () => {
    const engine = engineWith({ global: set([alias('x', 'y'), alias('y', 'z')]) });
    const context = newRunContext(false);
    context.aliasExpansions = 1;
    expect(expand(engine, 'z').commands).toEqual(['z']);
    expect(engine.pieces('x', context)).toEqual({ pieces: [], truncated: true });
  });
});

describe('alias lookup', () => {
  it('looks in the character, then the profile, then the global set', () => {
    const engine = engineWith({
      global: set([alias('go', 'global'), alias('g', 'global')]),
      profile: set([alias('go', 'profile'), alias('p', 'profile')]),
      character: set([alias('go', 'character')]),
    });
    expect(['go', 'p', 'g'].map((text) => engine.findAlias(text)?.alias.send)).toEqual(['character', 'profile', 'global']);
  });

  it.each<[string, Partial<AliasItem>, string]>([
    ['switched off', { enabled: false }, 'x'],
    ['in a folder switched off in its own set', { folder: 'off' }, 'x'],
    ['in a folder switched off only in another set', { folder: 'elsewhere' }, 'used'],
  ])('an alias %s gives %j', (_, more, expected) => {
    const profile = set();
    profile.disabledFolders = ['elsewhere'];
    const global = set([alias('x', 'used', more)]);
    global.disabledFolders = ['off'];
    expect(expand(engineWith({ profile, global }), 'x').commands).toEqual([expected]);
  });

  it('reads the sets afresh on every use', () => {
    const scopes: ScopeSets = { global: set(), profile: set(), character: null, separator: ';' };
    const engine = new AutomationEngine(() => ({ ...scopes }));
    expect(engine.findAlias('x')).toBeNull();
    scopes.global.aliases.push(alias('x', 'y'));
    scopes.separator = '|';
    expect(expand(engine, 'x|x').commands).toEqual(['y', 'y']);
  });

  it.each<[string, boolean]>([
    ['k orc;look', true],
    ['look;k orc', false],
    ['  k orc  ', true],
  ])('an alias catches the first command of %j: %j', (text, caught) => {
    expect(engineWith({ global: set([alias('k %1', 'kill %1')]) }).aliasCatches(text)).toBe(caught);
  });
});

describe('expandSend', () => {
  const aliases = [alias('x', 'caught')];
  const engine = engineWith({ global: set(aliases, { target: 'orc' }) });

  it.each<[string | null, string[], string[]]>([
    ['kill %1;; ;.2n', ['w', 'rat'], ['kill rat', 'n', 'n']],
    ['x', [], ['x']],
    [' say @target ', [], [' say orc ']],
    ['say @constructor @toString', [], ['say @constructor @toString']],
    ['', [], []],
    [null, [], []],
    [Array(300).fill('c').join(';'), [], Array(MAX_COMMANDS).fill('c')],
    ['.99n;.99s;.99e', [], [...Array(99).fill('n'), ...Array(99).fill('s'), 'e', 'e']],
  ])('%j with %j gives %j', (send, groups, expected) => {
    expect(engine.expandSend(send, groups)).toEqual(expected);
  });
});

describe('variables', () => {
  const engine = engineWith({
    global: set([], { a: 'global', b: 'global', c: 'global' }),
    profile: set([], { b: 'profile', c: 'profile' }),
    character: set([], { c: '', constructor: 'own' }),
  });

  it.each<[string, string | undefined]>([
    ['a', 'global'],
    ['b', 'profile'],
    ['c', ''],
    ['constructor', 'own'],
    ['toString', undefined],
    ['hasOwnProperty', undefined],
    ['missing', undefined],
  ])('%j reads %j', (name, value) => {
    expect(engine.variable(name)).toBe(value);
  });

  it('fills own variables only into templates', () => {
    const bare = engineWith({ global: set([alias('x', 'say @constructor @__proto__')]) });
    expect(expand(bare, 'x').commands).toEqual(['say @constructor @__proto__']);
  });

  it('merges the sets, nearer ones winning, as own members', () => {
    const global = set();
    Object.defineProperty(global.variables, '__proto__', { value: 'kept', enumerable: true });
    const merged = engineWith({ global, profile: set([], { a: 'p' }), character: set([], { a: 'c', b: 'c' }) }).allVariables();
    expect(Object.entries(merged)).toEqual([
      ['__proto__', 'kept'],
      ['a', 'c'],
      ['b', 'c'],
    ]);
    expect(Object.getPrototypeOf(merged)).toBe(Object.prototype);
  });
});
