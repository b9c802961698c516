import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BAD_STORE_KEY, HISTORY_KEY, STORE_KEY, desktopBackend, webBackend } from './backends';
import { StoreDocuments } from './documents';
import { defaultStoreData } from './store-data';
import { FakeHost, MemoryStorage } from './test-support';

const document = (over: Record<string, unknown> = {}) => ({ ...JSON.parse(JSON.stringify(defaultStoreData())), ...over });

function desktop(host = new FakeHost()) {
  return { host, documents: new StoreDocuments(desktopBackend(host.invoke), { webClient: false }) };
}

function web(storage = new MemoryStorage()) {
  return { storage, documents: new StoreDocuments(webBackend(storage), { webClient: true }) };
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('the desktop documents', () => {
  it('reads both documents and puts the history into the store document', async () => {
    const { host, documents } = desktop();
    host.files.profiles = document({ declinedSaves: ['dovetide/bob'] });
    host.files.history = { 'dovetide/-': ['look'] };
    const data = await documents.loadStoreData();
    expect(data.declinedSaves).toEqual(['dovetide/bob']);
    expect(data.history).toEqual({ 'dovetide/-': ['look'] });
    expect(host.calls.map((call) => call.cmd)).toEqual(['profiles_load', 'history_load']);
  });

  it('ignores a history without a store document', async () => {
    const { host, documents } = desktop();
    host.files.history = { 'dovetide/-': ['look'] };
    expect((await documents.loadStoreData()).history).toEqual({});
    expect(documents.savesBlocked).toBe(false);
  });

  it.each([
    ['the host cannot read it', (host: FakeHost) => host.fail('profiles_load', 'permission denied (os error 13)'), false],
    ['it is from another version', (host: FakeHost) => void (host.files.profiles = document({ version: 2 })), true],
    ['its profiles are not a list', (host: FakeHost) => void (host.files.profiles = document({ profiles: 'all' })), true],
    ['it is not a store document', (host: FakeHost) => void (host.files.profiles = [1, 2]), true],
  ])('writes nothing in a run where %s', async (_, arrange, otherVersion) => {
    const { host, documents } = desktop();
    arrange(host);
    const data = await documents.loadStoreData();
    expect(data.profiles.map((profile) => profile.id)).toEqual(['dovetide']);
    expect([documents.savesBlocked, documents.otherVersion]).toEqual([true, otherVersion]);
    expect(await documents.saveStoreData(data)).toBe(false);
    expect(await documents.writeHistoryData({})).toBe(false);
    expect(host.count('profiles_save') + host.count('history_save')).toBe(0);
  });

  it.each([
    ['both loads answered', { profiles: true, history: true }, false],
    ['the store document loaded as none', { profiles: false, history: true }, true],
    ['the history loaded as none', { profiles: true, history: false }, true],
  ])('asks where unreadable documents were kept only when %s', async (_, present, asks) => {
    const { host, documents } = desktop();
    if (present.profiles) host.files.profiles = document();
    if (present.history) host.files.history = { 'dovetide/-': ['look'] };
    host.handlers.set('documents_kept', () => ({ profiles: '~/q/profiles.json.bad', history: null }));
    await documents.loadStoreData();
    expect(host.count('documents_kept')).toBe(asks ? 1 : 0);
    expect(documents.kept).toEqual(asks ? { profiles: '~/q/profiles.json.bad', history: null } : { profiles: null, history: null });
  });

  it.each([null, [1, 2], { profiles: 5, history: '' }, 'profiles'])('takes the host answer %j as nothing kept', async (answer) => {
    const { host, documents } = desktop();
    host.handlers.set('documents_kept', () => answer);
    await documents.loadStoreData();
    expect(documents.kept).toEqual({ profiles: null, history: null });
  });

  it('starts from the defaults and saves when there is no document', async () => {
    const { host, documents } = desktop();
    const data = await documents.loadStoreData();
    expect(await documents.saveStoreData(data)).toBe(true);
    expect(host.files.profiles).toMatchObject({ version: 1, profiles: [{ id: 'dovetide' }] });
  });

  it('blocks nothing when the history cannot be read', async () => {
    const { host, documents } = desktop();
    host.files.profiles = document();
    host.fail('history_load', 'the saved data is too large');
    expect((await documents.loadStoreData()).history).toEqual({});
    expect(documents.savesBlocked).toBe(false);
    expect(console.error).toHaveBeenCalledWith("Couldn't read the command history", 'the saved data is too large');
  });

  it('never writes the history into the store document', async () => {
    const { host, documents } = desktop();
    const data = { ...defaultStoreData(), history: { 'dovetide/-': ['look'] } };
    await documents.saveStoreData(data);
    expect((host.files.profiles as { history: unknown }).history).toEqual({});
    expect(data.history).toEqual({ 'dovetide/-': ['look'] });
  });

  it.each([
    ['profiles_save', (documents: StoreDocuments) => documents.saveStoreData(defaultStoreData()), "Couldn't save profiles"],
    ['history_save', (documents: StoreDocuments) => documents.writeHistoryData({}), "Couldn't save the command history"],
  ])('answers false and tells the console when %s fails', async (cmd, write, message) => {
    const { host, documents } = desktop();
    host.fail(cmd, 'no space left on device (os error 28)');
    expect(await write(documents)).toBe(false);
    expect(console.error).toHaveBeenCalledWith(message, 'no space left on device (os error 28)');
  });
});

describe('the web client documents', () => {
  it('reads and writes its local storage keys', async () => {
    const { storage, documents } = web();
    storage.setItem(STORE_KEY, JSON.stringify(document({ declinedSaves: ['dovetide/ann'] })));
    storage.setItem(HISTORY_KEY, JSON.stringify({ 'dovetide/-': ['look'] }));
    const data = await documents.loadStoreData();
    expect([data.declinedSaves, data.history]).toEqual([['dovetide/ann'], { 'dovetide/-': ['look'] }]);
    await documents.saveStoreData(data);
    await documents.writeHistoryData(data.history);
    expect(JSON.parse(storage.getItem(STORE_KEY)!)).toMatchObject({ declinedSaves: ['dovetide/ann'], history: {} });
    expect(JSON.parse(storage.getItem(HISTORY_KEY)!)).toEqual({ 'dovetide/-': ['look'] });
  });

  it('keeps a text that is not JSON aside and then saves over the key', async () => {
    const { storage, documents } = web();
    storage.setItem(STORE_KEY, '{"version": 1, "profi');
    const data = await documents.loadStoreData();
    expect(documents.savesBlocked).toBe(false);
    expect(await documents.saveStoreData(data)).toBe(true);
    expect(storage.getItem(BAD_STORE_KEY)).toBe('{"version": 1, "profi');
    expect(JSON.parse(storage.getItem(STORE_KEY)!)).toMatchObject({ version: 1 });
  });

  it('writes nothing when the unreadable text cannot be kept aside', async () => {
    const { storage, documents } = web();
    storage.setItem(STORE_KEY, 'not json');
    storage.full = true;
    await documents.loadStoreData();
    expect(documents.savesBlocked).toBe(true);
    storage.full = false;
    expect(await documents.saveStoreData(defaultStoreData())).toBe(false);
    expect(storage.getItem(STORE_KEY)).toBe('not json');
  });

  it('leaves a document of another version as it is', async () => {
    const { storage, documents } = web();
    const newer = JSON.stringify(document({ version: 2 }));
    storage.setItem(STORE_KEY, newer);
    const data = await documents.loadStoreData();
    expect(documents.otherVersion).toBe(true);
    await documents.saveStoreData(data);
    expect(storage.getItem(STORE_KEY)).toBe(newer);
  });

  it('forces the built-in address on the built-in profile', async () => {
    const { storage, documents } = web();
    const profiles = [{ ...defaultStoreData().profiles[0], connection: { kind: 'telnet', host: 'x.example', port: 23, tls: false } }];
    storage.setItem(STORE_KEY, JSON.stringify(document({ profiles })));
    expect((await documents.loadStoreData()).profiles[0].connection).toEqual(defaultStoreData().profiles[0].connection);
  });

  it('answers false when local storage is full', async () => {
    const { storage, documents } = web();
    storage.full = true;
    expect(await documents.saveStoreData(defaultStoreData())).toBe(false);
  });
});
