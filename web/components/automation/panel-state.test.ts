// The panel's rules over a real store and real tabs: where an edit is saved, the discard
// question, the undo offer, the Send/Lua switch, variables and the list limit.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MAX_LIST_ITEMS, type AliasItem, type AutomationSet } from '../../core/automation/items';
import { CHECK_TEXTS } from '../../core/automation/panel/item-checks';
import { isSlowPattern } from '../../core/automation/slow-pattern';
import { mud, pageWorld, type PageWorld } from '../page/test-world.svelte';
import { GONE_TEXT, LIST_FULL_TEXT, PanelState, SWITCHED_TO_SEND_TEXT, UNDO_MS } from './panel-state.svelte';

let world: PageWorld;
let panel: PanelState;

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  world = pageWorld([mud('Alpha', 'Ann', 'Bob'), mud('Beta')]);
  await world.store.init();
  for (const tab of [...world.store.tabs]) world.store.close(tab);
  // Timed on a clock that never moves, so a busy machine cannot make a plain pattern look slow.
  panel = new PanelState(world.store, undefined, (pattern, match) => isSlowPattern(pattern, match, 20, { now: () => 0 }));
});

afterEach(() => {
  vi.useRealTimers();
});

const profileSet = (id: string): AutomationSet => world.store.lookup(id, null)!.profile.automation;
const characterSet = (id: string, character: string): AutomationSet => world.store.lookup(id, character)!.character!.automation;

function addAlias(pattern: string, send: string): Promise<void> {
  panel.add();
  Object.assign(panel.edited!, { pattern, send });
  return panel.save();
}

describe('where an edit goes', () => {
  it('saves into the set it was opened for after the tab changed, with the note meanwhile', async () => {
    world.store.open('alpha', 'ann');
    panel.chooseScope('character');
    panel.add();
    Object.assign(panel.edited!, { pattern: 'k', send: 'kill' });
    world.store.open('beta', null);
    expect(panel.movedAway).toBe(true);
    expect(panel.origin!.name).toBe('Ann');
    expect(panel.scope).toBe('profile');
    await panel.save();
    expect(panel.message).toBe('');
    expect(characterSet('alpha', 'ann').aliases.map((alias) => alias.pattern)).toEqual(['k']);
    expect(profileSet('beta').aliases).toEqual([]);
  });

  it('falls back from a character to its MUD, and from a MUD to every MUD', () => {
    expect(panel.scope).toBe('global');
    expect(panel.scopeButtons.map((button) => [button.label, button.disabled])).toEqual([
      ['Every MUD', false],
      ['This MUD', true],
      ['Character', true],
    ]);
    world.store.open('alpha', 'bob');
    panel.chooseScope('character');
    expect(panel.scopeName()).toBe('Bob');
    world.store.open('beta', null);
    expect([panel.scope, panel.scopeName()]).toEqual(['profile', 'Beta']);
  });

  it('says so when the MUD it was opened for is gone', async () => {
    world.store.open('beta', null);
    panel.add();
    Object.assign(panel.edited!, { pattern: 'k', send: 'kill' });
    world.store.data.profiles = world.store.data.profiles.filter((profile) => profile.id !== 'beta');
    await panel.save();
    expect(panel.message).toBe(GONE_TEXT);
    expect(panel.edited).not.toBeNull();
  });

  it('keeps the edit open on a refusal', async () => {
    world.store.open('beta', null);
    panel.chooseKind('timers');
    panel.add();
    Object.assign(panel.edited!, { seconds: 0.4, send: 'look' });
    await panel.save();
    expect(panel.message).toBe(CHECK_TEXTS.seconds);
    expect(panel.edited).not.toBeNull();
    expect(profileSet('beta').timers).toEqual([]);
  });

  it('shows the Lua check of a saved Lua item and records it on the item', async () => {
    const tab = world.store.open('beta', null);
    vi.spyOn(tab, 'checkLua').mockResolvedValue({ line: 2, message: "'end' expected near <eof>" });
    panel.add();
    Object.assign(panel.edited!, { pattern: 'k', lua: true, send: 'if x then\n' });
    const id = panel.edited!.id;
    await panel.save();
    expect(panel.message).toBe("Saved, but the Lua has an error on line 2: 'end' expected near <eof>");
    expect(world.store.luaErrors.get(id)).toEqual({ line: 2, message: "'end' expected near <eof>" });
    expect(profileSet('beta').aliases).toHaveLength(1);
  });
});

describe('unsaved changes', () => {
  it('asks before a dirty edit is left, and carries the action out on Discard', () => {
    world.store.open('beta', null);
    panel.add();
    panel.edited!.folder = 'Combat';
    panel.chooseKind('keys');
    expect(panel.discardQuestion?.singular).toBe('alias');
    expect(panel.kind).toBe('aliases');
    panel.keepEditing();
    expect(panel.edited?.folder).toBe('Combat');
    panel.chooseKind('keys');
    panel.discard();
    expect([panel.kind, panel.edited]).toEqual(['keys', null]);
  });

  it('ends a clean edit without asking; the close guard asks only when dirty', () => {
    world.store.open('beta', null);
    panel.add();
    expect(panel.mayClose()).toBe(true);
    panel.add();
    panel.edited!.folder = 'x';
    world.store.panelOpen = true;
    expect(panel.mayClose()).toBe(false);
    panel.discard();
    expect(world.store.panelOpen).toBe(false);
  });

  it('turns Lua lines into commands when switching back to Send', () => {
    world.store.open('beta', null);
    panel.add();
    panel.setLua(true);
    panel.edited = { ...(panel.edited as AliasItem), send: 'kill orc\n\nloot' };
    panel.setLua(false);
    expect([(panel.edited as AliasItem).send, (panel.edited as AliasItem).lua, panel.message]).toEqual([
      'kill orc;loot',
      false,
      SWITCHED_TO_SEND_TEXT,
    ]);
    expect(panel.wide).toBe(false);
  });
});

describe('deleting', () => {
  it('offers Undo for the last deletion only, for 8 seconds; Undo after the list emptied puts it at the end', async () => {
    world.store.open('beta', null);
    await addAlias('a', 'x');
    await addAlias('b', 'y');
    const [first, second] = profileSet('beta').aliases;
    panel.remove('aliases', first);
    panel.remove('aliases', second);
    expect(panel.undo?.text).toBe('Deleted alias "b".');
    panel.undo!.restore();
    expect(profileSet('beta').aliases.map((alias) => alias.pattern)).toEqual(['b']);
    expect(panel.undo).toBeNull();
    panel.remove('aliases', second);
    vi.advanceTimersByTime(UNDO_MS - 1);
    expect(panel.undo).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(panel.undo).toBeNull();
  });
});

describe('script order', () => {
  it('moves a script one place at a time and nowhere past the ends', () => {
    world.store.open('beta', null);
    const scripts = profileSet('beta').scripts;
    for (const name of ['a', 'b', 'c']) scripts.push({ id: name, enabled: true, folder: '', name, code: '' });
    expect([panel.moveScript('a', -1), panel.moveScript('c', 3), panel.moveScript('a', 1), panel.moveScript('c', 0)]).toEqual([
      false,
      false,
      true,
      true,
    ]);
    expect(scripts.map((script) => script.id)).toEqual(['c', 'b', 'a']);
  });
});

describe('limits', () => {
  it('refuses Add when the list holds 5,000 items', () => {
    world.store.open('beta', null);
    const aliases = profileSet('beta').aliases;
    for (let i = 0; i < MAX_LIST_ITEMS; i++)
      aliases.push({ id: `a${i}`, enabled: true, folder: '', pattern: `p${i}`, match: 'exact', send: 'x', lua: false });
    panel.add();
    expect([panel.edited, panel.message]).toEqual([null, LIST_FULL_TEXT]);
  });

  it.each<[string, string, string, string | null]>([
    ['a good name', ' target ', 'orc', null],
    ['a name of 64 characters', 'n'.repeat(64), 'x', null],
    ['a name starting with a digit', '1st', 'x', 'Variable names use letters, digits and _, and start with a letter.'],
    ['a name with a blank', 'my var', 'x', 'Variable names use letters, digits and _, and start with a letter.'],
    [
      'a name past 64 characters',
      'n'.repeat(65),
      'x',
      `The variable name "${'n'.repeat(40)}" is too long to keep (a name can be up to 64 characters).`,
    ],
    [
      'a value past 64 KB',
      'big',
      'v'.repeat(65537),
      'The variable "big" is too big to keep (a value can be up to 64 KB, all together 512 KB).',
    ],
  ])('adds variables: %s', (_name, name, value, message) => {
    world.store.open('beta', null);
    panel.kind = 'variables';
    panel.newName = name;
    panel.newValue = value;
    panel.addVariable();
    expect(panel.message).toBe(message ?? '');
    expect(Object.keys(profileSet('beta').variables)).toEqual(message ? [] : [name.trim()]);
    expect(panel.newName).toBe(message ? name : '');
  });

  it('keeps "__proto__" as an ordinary variable', () => {
    world.store.open('beta', null);
    panel.newName = '__proto__';
    panel.newValue = 'shield';
    panel.addVariable();
    const variables = profileSet('beta').variables;
    expect(Object.entries(variables)).toEqual([['__proto__', 'shield']]);
    expect(Object.getPrototypeOf(variables)).toBe(Object.prototype);
    expect(JSON.parse(JSON.stringify(variables))).toEqual(JSON.parse('{"__proto__":"shield"}'));
  });
});
