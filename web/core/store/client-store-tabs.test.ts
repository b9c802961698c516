import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { builtInProfile, newCharacter, newProfile, type Character, type MudProfile } from '../profiles/profiles';
import { storeWith, type TestStore, type TestTab } from './test-support';

const character = (id: string, name: string, connectAtLaunch = false): Character => ({ ...newCharacter(name, connectAtLaunch), id });
const game = (...characters: Character[]): MudProfile => ({ ...builtInProfile(), characters });
const mud = (id: string, ...characters: Character[]): MudProfile => ({ ...newProfile(), id, name: id.toUpperCase(), characters });

const opened = (t: TestStore) => t.store.tabs.map((tab) => `${tab.profileId}/${tab.characterId ?? '-'}`);
const activeKey = (t: TestStore) => (t.store.active ? `${t.store.active.profileId}/${t.store.active.characterId ?? '-'}` : null);

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('the tabs opened at launch', () => {
  it.each([
    {
      case: 'characters marked in two profiles, in profile and then character order',
      profiles: [
        game(character('g1', 'Gil', true)),
        mud('m', character('m1', 'Ann', true), character('m2', 'Bo'), character('m3', 'Cy', true)),
      ],
      tabs: ['dovetide/g1', 'm/m1', 'm/m3'],
      active: 'm/m3',
      picker: false,
    },
    {
      case: 'the picker setting on, though characters are marked',
      profiles: [game(character('g1', 'Gil', true))],
      options: { picker: true },
      tabs: [],
      active: null,
      picker: true,
    },
    { case: 'no saved character', profiles: [game(), mud('m')], tabs: ['dovetide/-'], active: 'dovetide/-', picker: false },
    { case: 'characters saved, none marked', profiles: [game(), mud('m', character('m1', 'Ann'))], tabs: [], active: null, picker: true },
    {
      case: 'the web client, where only the built-in profile counts',
      profiles: [game(), mud('m', character('m1', 'Ann', true))],
      options: { desktop: false },
      tabs: ['dovetide/-'],
      active: 'dovetide/-',
      picker: false,
    },
    {
      case: 'the web client with a built-in character marked',
      profiles: [game(character('g1', 'Gil', true))],
      options: { desktop: false },
      tabs: ['dovetide/g1'],
      active: 'dovetide/g1',
      picker: false,
    },
  ])('with $case', async ({ profiles, options, tabs, active, picker }) => {
    const t = await storeWith(profiles, options);
    expect([opened(t), activeKey(t), t.store.pickerOpen, t.store.loaded]).toEqual([tabs, active, picker, true]);
  });

  it('offers only the built-in profile in the web client', async () => {
    const profiles = [game(), mud('m')];
    expect((await storeWith(profiles)).store.shownProfiles.map((p) => p.id)).toEqual(['dovetide', 'm']);
    expect((await storeWith(profiles, { desktop: false })).store.shownProfiles.map((p) => p.id)).toEqual(['dovetide']);
  });
});

describe('opening, activating, closing and cycling tabs', () => {
  let t: TestStore;
  let tabs: TestTab[];

  beforeEach(async () => {
    t = await storeWith([game(character('g1', 'Gil')), mud('m', character('m1', 'Ann'))]);
    t.store.pickerOpen = false;
    tabs = t.tabs;
  });

  it('activates and reconnects the disconnected tab of a character instead of opening another', () => {
    const first = t.store.open('dovetide', 'g1');
    t.store.open('m', 'm1');
    expect(t.store.open('dovetide', 'g1')).toBe(first);
    expect([t.store.tabs.length, t.store.activeId, tabs[0].calls]).toEqual([2, first.id, ['connect']]);
  });

  it('only activates the tab of a character that is connected', () => {
    const first = t.store.open('dovetide', 'g1');
    tabs[0].setStatus('connected');
    t.store.open('dovetide', 'g1');
    expect(tabs[0].calls).toEqual([]);
    expect(t.store.isActive(first)).toBe(true);
  });

  it('always opens a new tab without a character', () => {
    t.store.open('dovetide', null);
    t.store.open('dovetide', null);
    expect(t.store.tabs.length).toBe(2);
    expect(t.store.activeId).toBe(t.store.tabs[1].id);
  });

  it('tells the sound engine the active tab and clears its unread mark', () => {
    const [a, b] = [t.store.open('dovetide', null), t.store.open('m', null)];
    a.unread = true;
    t.store.activate(a.id);
    expect([a.unread, t.sound.active]).toEqual([false, [a.id, b.id, a.id]]);
  });

  it.each([
    { closing: 2, active: 2, now: 1, why: 'the active last tab of three: the new last tab' },
    { closing: 0, active: 0, now: 1, why: 'the active first tab: the tab now at its place' },
    { closing: 1, active: 2, now: 2, why: 'a tab that is not active: the active one stays' },
  ])('closing $why', ({ closing, active, now }) => {
    const open = [0, 1, 2].map(() => t.store.open('dovetide', null));
    t.store.activate(open[active].id);
    t.store.close(open[closing]);
    expect(tabs[closing].calls).toEqual(['dispose']);
    expect(t.store.tabs).not.toContain(open[closing]);
    expect(t.store.activeId).toBe(open[now].id);
    expect(t.store.pickerOpen).toBe(false);
  });

  it('opens the Connect dialog when the only tab closes, and leaves a closed tab alone', () => {
    const only = t.store.open('dovetide', null);
    t.store.close(only);
    expect([t.store.activeId, t.store.pickerOpen, t.sound.active.at(-1)]).toEqual([null, true, null]);
    t.store.close(only);
    expect(tabs[0].calls).toEqual(['dispose']);
  });

  it.each([
    { from: 0, step: 1, to: 1 },
    { from: 2, step: 1, to: 0 },
    { from: 0, step: -1, to: 2 },
  ] as const)('cycles from tab $from by $step to tab $to', ({ from, step, to }) => {
    const open = [0, 1, 2].map(() => t.store.open('dovetide', null));
    t.store.activate(open[from].id);
    t.store.cycle(step);
    expect(t.store.activeId).toBe(open[to].id);
  });

  it('cycles nothing without tabs', () => {
    t.store.cycle(1);
    expect(t.store.activeId).toBeNull();
  });

  it('counts connecting tabs as connected and finds a live name in use', () => {
    const [gil, other, ann] = [t.store.open('dovetide', 'g1'), t.store.open('dovetide', null), t.store.open('m', 'm1')];
    tabs[0].setStatus('connecting');
    tabs[1].setStatus('connected');
    expect(t.store.connectedCount).toBe(2);
    expect(t.store.nameInUse('GIL', ann)).toBe(true);
    expect(t.store.nameInUse('Gil', gil)).toBe(false);
    expect(t.store.nameInUse('Dovetide', ann)).toBe(false);
    expect(other.title).toBe('Dovetide');
  });
});

describe('what tabs ask of the store', () => {
  it('answers scopes, storage and history for present and missing profiles', async () => {
    const t = await storeWith([game(), mud('m', { ...character('m1', 'Ann'), storage: 'return {a=1}' })]);
    t.store.data.globalStorage = 'return {g=1}';
    t.store.data.history['m/m1'] = ['a', 'b', 'c'];
    t.store.data.settings.input.historySize = 20;
    const mine = t.store.data.profiles[1];
    expect(t.store.scopes('m', 'm1')).toEqual({
      global: t.store.data.global,
      profile: mine.automation,
      character: mine.characters[0].automation,
      separator: ';',
    });
    expect(t.store.scopes('gone', null)).toMatchObject({ character: null, separator: ';', profile: { aliases: [] } });
    expect(t.store.storageFor('m', 'm1')).toEqual({ character: 'return {a=1}', mud: '', global: 'return {g=1}' });
    expect(t.store.storageFor('m', null)).toEqual({ character: null, mud: '', global: 'return {g=1}' });
    expect(t.store.historyFor('m', 'm1')).toEqual(['a', 'b', 'c']);
    t.store.data.settings.input.saveHistory = false;
    expect(t.store.historyFor('m', 'm1')).toEqual([]);
    expect(t.store.historyFor('constructor', null)).toEqual([]);
  });
});

describe('routing "#name command"', () => {
  let t: TestStore;

  beforeEach(async () => {
    t = await storeWith([game(character('b1', 'Bob'), character('b2', 'Bobby'), character('c1', 'Cy'))]);
    for (const id of ['b1', 'b2', 'c1']) t.store.open('dovetide', id);
    t.tabs[0].setStatus('connected');
    t.tabs[1].setStatus('connected');
  });

  const attended = { attended: true, routedIn: false };

  it.each([
    ['all', 'say hi', attended, "→ all: say hi (Bob, Bobby). Not sent: Cy isn't connected.", ['send say hi', 'send say hi from Bob', '']],
    ['bo', 'kill rat', attended, 'bo could be Bob or Bobby. Nothing was sent.', ['', '', '']],
    ['bob', 'kill rat', attended, null, ['send kill rat', '', '']],
    ['bobby', 'kill rat', attended, '→ Bobby: kill rat', ['', 'send kill rat from Bob', '']],
    ['cy', 'look', attended, "Cy isn't connected, so that wasn't sent.", ['', '', '']],
    ['zed', 'look', attended, 'No tab is named zed. Open: Bob, Bobby, Cy. Nothing was sent.', ['', '', '']],
    ['bobby', '', attended, 'Type a command after #bobby.', ['', '', '']],
    ['bobby', 'pass old new', attended, "A password change goes in its own tab, so that wasn't sent.", ['', '', '']],
    [
      'bobby',
      'look',
      { attended: false, routedIn: true },
      '"#bobby look" came out of a command sent here from another tab, so it wasn\'t sent on.',
      ['', '', ''],
    ],
    [
      'ALL',
      'look',
      { attended: false, routedIn: false },
      "→ all: look (Bob, Bobby). Not sent: Cy isn't connected.",
      ['send look', 'send look from Bob', ''],
    ],
  ])('#%s %s', (name, command, options, message, sent) => {
    expect(t.store.route(t.tabs[0], name, command, options)).toBe(message);
    expect(t.tabs.map((tab) => tab.calls.join())).toEqual(sent);
  });

  it('answers nothing for an unattended "all" that every tab took', () => {
    t.tabs[2].setStatus('connected');
    expect(t.store.route(t.tabs[0], 'all', 'look', { attended: false, routedIn: false })).toBeNull();
  });
});
