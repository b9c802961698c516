import { describe, expect, it } from 'vitest';
import { emptyAutomationSet, MAX_LIST_ITEMS, type AutomationSet } from '../items';
import { exportFileName, exportText, importAutomation, importMessage, type ImportOutcome } from './automation-file';

function counter(prefix = 'new'): () => string {
  let n = 0;
  return () => `${prefix}-${++n}`;
}

describe('export', () => {
  it.each([
    ['every MUD', 'quillmere-every-mud.json'],
    ['Dark & Light!', 'quillmere-dark-light-.json'],
    ['Ædric', 'quillmere--dric.json'],
    ['this character', 'quillmere-this-character.json'],
  ])('names the file of %j %s', (scope, name) => {
    expect(exportFileName(scope)).toBe(name);
  });

  it('writes the marker and the set, two spaces deep, members in their held order', () => {
    const set = emptyAutomationSet();
    set.variables.target = 'orc';
    const text = exportText(set);
    expect(JSON.parse(text)).toEqual({ quillmere: 1, automation: set });
    expect(text.startsWith('{\n  "quillmere": 1,\n  "automation": {\n    "aliases": []')).toBe(true);
  });
});

describe('import', () => {
  const exported = (set: Partial<AutomationSet>) => JSON.stringify({ quillmere: 1, automation: set });

  it('appends with new ids, switched off, and counts the items that were on', () => {
    const set = emptyAutomationSet();
    set.aliases.push({ id: 'old', enabled: true, folder: '', pattern: 'k', match: 'exact', send: 'kill', lua: false });
    const outcome = importAutomation(
      set,
      exported({
        aliases: [{ id: 'old', pattern: 'k', send: 'kill' } as never],
        actions: [{ pattern: 'a', send: 'b' } as never, { pattern: 'c', gag: true, enabled: false } as never],
        scripts: [{ name: 's', code: 'x = 1' } as never],
        disabledFolders: ['Combat'],
      }),
      counter(),
    );
    expect(outcome).toEqual({ switchedOff: 3, hadScripts: true, offered: 4, taken: 4, slow: 0 });
    expect(set.aliases.map((alias) => [alias.id, alias.enabled])).toEqual([
      ['old', true],
      ['new-4', false],
    ]);
    expect(set.actions.every((action) => !action.enabled)).toBe(true);
    expect(set.disabledFolders).toEqual([]);
    expect(importMessage(outcome!)).toBe('Imported. 3 items came in switched off: check each one, then switch on what you trust.');
  });

  it('takes a bare set, keeps existing variables and adds missing ones, "__proto__" as a plain name', () => {
    const set = emptyAutomationSet();
    set.variables.x = 'mine';
    const outcome = importAutomation(
      set,
      '{"timers":[{"seconds":5,"send":"look"}],"variables":{"x":"theirs","y":"new","__proto__":"p"}}',
      counter(),
    );
    expect(set.variables).toEqual({ x: 'mine', y: 'new', ['__proto__']: 'p' });
    expect(Object.hasOwn(set.variables, '__proto__')).toBe(true);
    expect(Object.getPrototypeOf(set.variables)).toBe(Object.prototype);
    expect(importMessage(outcome!)).toBe('Imported. 1 item came in switched off: check it, then switch on what you trust.');
  });

  it.each(['null', '{}', '[]', '{"automation": 5}'])('takes %s with nothing added and no message', (text) => {
    const set = emptyAutomationSet();
    const outcome = importAutomation(set, text, counter());
    expect(outcome).toEqual({ switchedOff: 0, hadScripts: false, offered: 0, taken: 0, slow: 0 });
    expect(importMessage(outcome!)).toBe('');
    expect(set).toEqual(emptyAutomationSet());
  });

  it.each(['', '{ not json', 'quillmere'])('refuses %j and changes nothing', (text) => {
    const set = emptyAutomationSet();
    expect(importAutomation(set, text)).toBeNull();
    expect(set).toEqual(emptyAutomationSet());
  });

  it('imports only what fits in a list of 5,000 and says how many', () => {
    const set = emptyAutomationSet();
    for (let i = 0; i < MAX_LIST_ITEMS - 2; i++)
      set.keys.push({ id: `k${i}`, enabled: true, folder: '', key: `F${i}`, send: 'x', lua: false });
    const keys = Array.from({ length: 5 }, (_, i) => ({ key: `Ctrl+F${i}`, send: 'y', enabled: false }));
    const outcome = importAutomation(set, exported({ keys: keys as never, aliases: [{ pattern: 'a', send: 'b' } as never] }), counter())!;
    expect(set.keys).toHaveLength(MAX_LIST_ITEMS);
    expect(set.aliases).toHaveLength(1);
    expect(importMessage(outcome)).toBe(
      "Only 3 of 6 items fit (5,000 per list), so the rest weren't imported. Imported. 1 item came in switched off: check it, then switch on what you trust.",
    );
  });

  it('leaves out a rule whose pattern is too slow, probing only what fits', () => {
    const set = emptyAutomationSet();
    const probed: string[] = [];
    const slow = (pattern: string) => {
      probed.push(pattern);
      return pattern.startsWith('slow');
    };
    const outcome = importAutomation(
      set,
      exported({
        actions: [{ pattern: 'slow one', gag: true } as never, { pattern: 'fine', gag: true } as never],
        highlights: [{ pattern: 'slow two', fg: '#ff0000' } as never],
        timers: [{ seconds: 5, send: 'look' } as never],
      }),
      counter(),
      slow,
    )!;
    expect(probed).toEqual(['slow one', 'fine', 'slow two']);
    expect([set.actions.map((action) => action.pattern), set.highlights, set.timers.length]).toEqual([['fine'], [], 1]);
    expect(outcome).toMatchObject({ offered: 2, taken: 2, slow: 2 });
    expect(importMessage(outcome)).toBe(
      '2 items were left out: That pattern would be too slow to check on every line. Use fewer %N captures in a row, or a simpler regex. Imported. 2 items came in switched off: check each one, then switch on what you trust.',
    );
  });

  it('leaves out a pattern one hostile line would freeze, timed for real', () => {
    const set = emptyAutomationSet();
    const outcome = importAutomation(set, exported({ actions: [{ pattern: '\\d+\\d+\\d+x', match: 'regex', gag: true } as never] }))!;
    expect([outcome.slow, set.actions]).toEqual([1, []]);
  });

  it('counts every item of a file past what the lists hold', () => {
    const set = emptyAutomationSet();
    for (let i = 0; i < 7; i++)
      set.aliases.push({ id: `a${i}`, enabled: true, folder: '', pattern: `p${i}`, match: 'exact', send: 'x', lua: false });
    const aliases = Array.from({ length: 60_000 }, (_, i) => ({ pattern: `q${i}`, send: 'y' }));
    const outcome = importAutomation(set, exported({ aliases: aliases as never }), counter(), () => false)!;
    expect(set.aliases).toHaveLength(MAX_LIST_ITEMS);
    expect(set.aliases[MAX_LIST_ITEMS - 1].pattern).toBe(`q${MAX_LIST_ITEMS - 8}`);
    expect(importMessage(outcome).startsWith("Only 4993 of 60000 items fit (5,000 per list), so the rest weren't imported.")).toBe(true);
  });

  it.each<[ImportOutcome, string]>([
    [{ switchedOff: 0, hadScripts: false, offered: 2, taken: 2, slow: 0 }, ''],
    [
      { switchedOff: 0, hadScripts: false, offered: 7, taken: 5, slow: 0 },
      "Only 5 of 7 items fit (5,000 per list), so the rest weren't imported.",
    ],
    [
      { switchedOff: 0, hadScripts: false, offered: 1, taken: 1, slow: 2 },
      '2 items were left out: That pattern would be too slow to check on every line. Use fewer %N captures in a row, or a simpler regex.',
    ],
  ])('says %j as %j', (outcome, text) => {
    expect(importMessage(outcome)).toBe(text);
  });
});
