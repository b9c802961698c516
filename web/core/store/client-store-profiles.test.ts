import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { builtInProfile, newCharacter, newProfile, type Character, type MudProfile } from '../profiles/profiles';
import { storeWith, type TestStore } from './test-support';

const character = (id: string, name: string, over: Partial<Character> = {}): Character => ({ ...newCharacter(name, false), id, ...over });
const copy = <T>(value: T): T => JSON.parse(JSON.stringify(value));
const commands = (t: TestStore) => t.host.calls.map((call) => call.cmd).filter((cmd) => cmd.startsWith('secret_'));

/** A started store with these profiles and the Connect dialog closed. */
async function storeReady(profiles: MudProfile[], desktop = true): Promise<TestStore> {
  const t = await storeWith(profiles, { desktop });
  t.store.pickerOpen = false;
  return t;
}

function mud(): MudProfile {
  const profile = { ...newProfile(), id: 'm', name: 'Mud' };
  profile.automation.aliases.push({ id: 'a1', enabled: true, folder: '', pattern: 'k', match: 'exact', send: 'kill', lua: false });
  profile.storage = 'return {mud=1}';
  profile.characters = [character('c1', 'Ann', { storage: 'return {ann=1}', passwordRejected: true }), character('c2', 'Bo')];
  return profile;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('saveProfile', () => {
  it('stores the typed passwords first, then forgets the removed characters, and keeps automation and storage', async () => {
    const t = await storeReady([builtInProfile(), mud()]);
    t.store.data.history['m/c2'] = ['look'];
    t.store.data.history['m/c1'] = ['north'];
    const edited = copy(t.store.data.profiles[1]);
    edited.name = 'Renamed';
    edited.automation = { ...edited.automation, aliases: [] };
    edited.storage = '';
    edited.characters = [{ ...edited.characters[0], storage: '' }, character('c3', 'Cy')];
    t.store.open('m', 'c1');

    await t.store.saveProfile(edited, [
      ['c1', 'new-pw'],
      ['c3', 'cy-pw'],
    ]);

    expect(t.host.calls.filter((call) => call.cmd.startsWith('secret_')).map((call) => [call.cmd, call.args.account])).toEqual([
      ['secret_set', 'm/c1'],
      ['secret_set', 'm/c3'],
      ['secret_delete', 'm/c2'],
    ]);
    const saved = t.store.data.profiles[1];
    expect(saved).toMatchObject({ name: 'Renamed', storage: 'return {mud=1}', automation: { aliases: [{ id: 'a1' }] } });
    expect(saved.characters.map((c) => [c.id, c.storage, c.passwordRejected])).toEqual([
      ['c1', 'return {ann=1}', false],
      ['c3', undefined, false],
    ]);
    expect(t.store.data.history).toEqual({ 'm/c1': ['north'] });
    expect(t.tabs[0].title).toBe('Ann');
    await vi.advanceTimersByTimeAsync(300);
    expect(t.host.count('profiles_save')).toBe(1);
  });

  it('changes and deletes nothing when a password cannot be stored', async () => {
    const t = await storeReady([builtInProfile(), mud()]);
    t.store.data.history['m/c2'] = ['look'];
    const before = copy(t.store.data);
    t.host.fail('secret_set', "Couldn't access platform secure storage: the keyring is locked");
    const edited = copy(t.store.data.profiles[1]);
    edited.characters = [edited.characters[0]];

    await expect(t.store.saveProfile(edited, [['c1', 'new-pw']])).rejects.toBe(
      "Couldn't access platform secure storage: the keyring is locked",
    );

    expect(commands(t)).toEqual(['secret_set']);
    expect(copy(t.store.data)).toEqual(before);
    await vi.advanceTimersByTimeAsync(300);
    expect(t.host.count('profiles_save')).toBe(0);
  });

  it.each([
    ['a stored profile', true],
    ['a new profile', false],
  ])('deletes again what a failed save of %s wrote for characters that were never saved', async (_, stored) => {
    const t = await storeReady(stored ? [builtInProfile(), mud()] : [builtInProfile()]);
    const before = copy(t.store.data);
    t.host.handlers.set('secret_set', ({ account }) => (account === 'm/c4' ? Promise.reject('the keyring is locked') : null));
    const edited = stored ? copy(t.store.data.profiles[1]) : { ...mud(), characters: [character('c1', 'Ann')] };
    edited.characters.push(character('c3', 'Cy'), character('c4', 'Di'));

    await expect(
      t.store.saveProfile(edited, [
        ['c1', 'a'],
        ['c3', 'c'],
        ['c4', 'd'],
      ]),
    ).rejects.toBe('the keyring is locked');

    const unsaved = stored ? ['m/c3', 'm/c4'] : ['m/c1', 'm/c3', 'm/c4'];
    expect(t.host.calls.filter((call) => call.cmd === 'secret_delete').map((call) => call.args.account)).toEqual(unsaved);
    expect(copy(t.store.data)).toEqual(before);
  });

  it('appends a new profile', async () => {
    const t = await storeReady([builtInProfile()]);
    await t.store.saveProfile({ ...newProfile(), id: 'n', name: 'New' }, []);
    expect(t.store.data.profiles.map((p) => p.id)).toEqual(['dovetide', 'n']);
  });
});

describe('deleteProfile', () => {
  it('forgets passwords and history, closes its tabs and removes it', async () => {
    const t = await storeReady([builtInProfile(), mud()]);
    t.store.data.history = { 'm/c1': ['a'], 'm/-': ['b'], 'mx/-': ['c'], 'dovetide/-': ['d'] };
    t.store.open('m', 'c1');
    await t.store.deleteProfile(t.store.data.profiles[1]);
    expect(t.host.calls.filter((call) => call.cmd === 'secret_delete').map((call) => call.args.account)).toEqual(['m/c1', 'm/c2']);
    expect(t.store.data.history).toEqual({ 'mx/-': ['c'], 'dovetide/-': ['d'] });
    expect(t.store.data.profiles.map((p) => p.id)).toEqual(['dovetide']);
    expect([t.store.tabs.length, t.tabs[0].calls]).toEqual([0, ['dispose']]);
  });

  it('never deletes the built-in profile', async () => {
    const t = await storeReady([builtInProfile()]);
    await t.store.deleteProfile(t.store.data.profiles[0]);
    expect(t.store.data.profiles).toHaveLength(1);
  });
});

describe('save offers', () => {
  it.each([
    ['desktop app', true, [['secret_set', 'dovetide/']]],
    ['web client', false, []],
  ])('in the %s saves the character and adopts it', async (_, desktop, calls) => {
    const t = await storeReady([builtInProfile()], desktop);
    const tab = t.tabs[0];
    tab.saveOffer = { name: 'Gil', password: 'pw' };
    await t.store.acceptSave(tab);
    const saved = t.store.data.profiles[0].characters[0];
    expect(saved).toMatchObject({ name: 'Gil', autoLogin: true, connectAtLaunch: true });
    expect(t.host.calls.filter((call) => call.cmd === 'secret_set').map((call) => [call.cmd, call.args.account])).toEqual(
      calls.map(([cmd, account]) => [cmd, account + saved.id]),
    );
    expect([tab.characterId, tab.saveOffer, tab.title]).toEqual([saved.id, null, 'Gil']);
  });

  it('turns auto-login off and says so when the password cannot be stored', async () => {
    const t = await storeReady([{ ...builtInProfile(), characters: [character('c9', 'Zed', { connectAtLaunch: true })] }]);
    const tab = t.store.open('dovetide', null);
    tab.saveOffer = { name: 'Gil', password: 'pw' };
    t.host.fail('secret_set', 'the keyring is locked');
    await t.store.acceptSave(tab);
    expect(t.store.data.profiles[0].characters[1]).toMatchObject({ name: 'Gil', autoLogin: false, connectAtLaunch: false });
    expect(t.tabs.at(-1)!.lines).toEqual([
      "Gil's password couldn't be saved in the system's password store, so auto-login is off for them. Settings › Characters can try again.",
    ]);
  });

  it('offers no save for a declined name in any case, nor for a saved character', async () => {
    const t = await storeReady([{ ...builtInProfile(), characters: [character('c1', 'Ann')] }]);
    const tab = t.store.open('dovetide', null);
    tab.saveOffer = { name: 'Gil', password: 'pw' };
    t.store.declineSave(tab);
    expect([tab.saveOffer, t.store.data.declinedSaves]).toEqual([null, ['dovetide/gil']]);
    expect(t.store.shouldOfferSave('dovetide', 'GIL')).toBe(false);
    expect(t.store.shouldOfferSave('dovetide', 'ann')).toBe(false);
    expect(t.store.shouldOfferSave('dovetide', 'Hal')).toBe(true);
    expect(t.store.shouldOfferSave('gone', 'Hal')).toBe(false);
  });
});

describe('storage handed back by a tab', () => {
  it.each([
    ['global', [true, true, true]],
    ['mud', [true, true, false]],
    ['character', [true, false, false]],
  ] as const)('%s storage reaches the other tabs that share it', async (scope, reached) => {
    const t = await storeReady([{ ...builtInProfile(), characters: [character('c1', 'Ann')] }, mud()]);
    for (const profileId of ['dovetide', 'dovetide', 'dovetide', 'm']) t.store.open(profileId, null);
    const [from, sameCharacter, sameMud, otherMud] = t.tabs;
    from.characterId = sameCharacter.characterId = 'c1';
    const updated = new Set<unknown>();
    for (const tab of t.tabs) tab.storageUpdated = () => void updated.add(tab);
    t.store.storageSaved(scope, 'return {x=1}', from);
    expect([sameCharacter, sameMud, otherMud].map((tab) => updated.has(tab))).toEqual(reached);
    expect(updated.has(from)).toBe(false);
  });

  it('does nothing when the character is gone', async () => {
    const t = await storeReady([builtInProfile()]);
    t.tabs[0].characterId = 'gone';
    t.store.storageSaved('character', 'return {}', t.tabs[0]);
    await vi.advanceTimersByTimeAsync(300);
    expect(t.host.count('profiles_save')).toBe(0);
  });
});

describe('questions and links', () => {
  it('answers an open question no when a new one is asked', async () => {
    const t = await storeReady([builtInProfile()]);
    const first = t.store.confirm('Close Gil?', 'Gil is still connected.', 'Disconnect and close');
    const second = t.store.confirm('Disconnect Gil?', 'You can connect again.', 'Disconnect');
    expect(t.store.asking?.title).toBe('Disconnect Gil?');
    t.store.asking!.answer(true);
    expect([await first, await second, t.store.asking]).toEqual([false, true, null]);
  });

  it.each([
    ['javascript:alert(1)', true, null, []],
    ['file:///etc/passwd', true, null, []],
    ['not an address', true, null, []],
    ['https://example.org/a b', true, 'https://example.org/a%20b', []],
    ['HTTP://Example.org', false, null, ['open http://example.org/']],
  ])('a clicked link %s with confirmLinks %s', async (address, confirmLinks, prompt, events) => {
    const t = await storeReady([builtInProfile()]);
    t.store.data.settings.output.confirmLinks = confirmLinks;
    t.store.openLink(address);
    await vi.advanceTimersByTimeAsync(0);
    expect([t.store.linkPrompt, t.page.events]).toEqual([prompt, events]);
  });

  it('clears the link prompt on launch and only logs a failing opener', async () => {
    const t = await storeReady([builtInProfile()]);
    t.store.openLink('https://example.org/');
    t.page.openExternal = () => Promise.reject('command shell:opener.open_url not allowed');
    await t.store.launch(t.store.linkPrompt!);
    expect(t.store.linkPrompt).toBeNull();
    expect(console.error).toHaveBeenCalledWith("Couldn't open the link", 'command shell:opener.open_url not allowed');
  });

  it('keeps the panel open while its guard says so', async () => {
    const t = await storeReady([builtInProfile()]);
    t.store.togglePanel();
    t.store.panelGuard = () => false;
    t.store.togglePanel();
    expect(t.store.panelOpen).toBe(true);
    t.store.panelGuard = () => true;
    t.store.togglePanel();
    expect(t.store.panelOpen).toBe(false);
  });
});
