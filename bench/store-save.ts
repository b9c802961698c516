// Saves a store document with 5,000 items in each automation list through the client store, as
// every change does: in the web client into local storage as JSON text, in the desktop app through
// the host bridge, whose message is a structured clone of the document.
import type { AutomationSet } from '../web/core/automation/items';
import { NO_APPEARANCE } from '../web/core/appearance/appearance-api';
import { makeLoginWatcher } from '../web/core/login/login-watcher';
import { NO_LOG_WRITER } from '../web/core/logs/log-writer-api';
import { TabMap } from '../web/core/map/tab-map';
import { TabMeter } from '../web/core/meter/tab-meter';
import { quietTabParts } from '../tests/fixtures/quiet-tab-parts';
import { desktopBackend, webBackend, type DocumentBackend, type Invoke, type TextStorage } from '../web/core/store/backends';
import { ClientStore } from '../web/core/store/client-store.svelte';
import { StoreDocuments } from '../web/core/store/documents';
import { HostServices } from '../web/core/store/host-services';
import type { PageEnvironment } from '../web/core/store/page';
import { defaultStoreData } from '../web/core/store/store-data';
import { Tab } from '../web/core/tab/tab.svelte';

const ITEMS = 5000;
const SAVES = 10;

function bigSet(): AutomationSet {
  const common = (kind: string, i: number) => ({
    id: `${kind}-${i}-0000-4000-8000-000000000000`,
    enabled: i % 7 !== 0,
    folder: `folder ${i % 40}`,
  });
  const range = Array.from({ length: ITEMS }, (_, i) => i);
  return {
    aliases: range.map((i) => ({
      ...common('alias', i),
      pattern: `^k${i} (\\w+)$`,
      match: 'regex',
      send: `kill $1;loot corpse ${i}`,
      lua: false,
    })),
    actions: range.map((i) => ({
      ...common('action', i),
      pattern: `The goblin ${i} attacks you`,
      match: 'contains',
      send: `flee;say ouch ${i}`,
      lua: i % 5 === 0,
      gag: false,
      substitute: '',
      sound: i % 3 === 0 ? { file: `hit${i % 9}.ogg`, channel: 'effects', volume: 60 } : null,
    })),
    highlights: range.map((i) => ({
      ...common('hl', i),
      pattern: `name${i}`,
      match: 'contains',
      fg: '#ffcc00',
      bg: '',
      wholeLine: i % 2 === 0,
    })),
    timers: range.map((i) => ({ ...common('timer', i), seconds: 30 + (i % 600), send: `drink water ${i}`, lua: false })),
    keys: range.map((i) => ({ ...common('key', i), key: `Ctrl+Alt+F${i}`, send: `cast spell ${i}`, lua: false })),
    scripts: range.map((i) => ({
      ...common('script', i),
      name: `script ${i}`,
      code: `-- script ${i}\nlocal n = ${i}\nfunction on${i}() send("say " .. n) end\n`,
    })),
    variables: { target: 'goblin', hp: '120' },
    disabledFolders: ['folder 3'],
  } as AutomationSet;
}

// The document comes in as init loads it: JSON text read back and normalised.
const text = JSON.stringify({ ...defaultStoreData(), global: bigSet() });
console.log(`document: ${(text.length / 1048576).toFixed(1)} MiB`);
const items = new Map<string, string>();
const storage: TextStorage = { getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) };
items.set('quillmere.profiles', text);
// The host bridge clones its message when it is posted; profiles_load answers the same document.
const bridge = desktopBackend((async (cmd: string, args: unknown) =>
  cmd === 'profiles_load' ? JSON.parse(text) : void structuredClone(args)) as Invoke);
const none = () => {};

function storeOver(backend: DocumentBackend, desktop: boolean): ClientStore {
  const page: PageEnvironment = {
    desktop,
    hasFocus: () => true,
    onFocusChange: none,
    onUserActivity: none,
    onUnload: none,
    onVisibilityChange: none,
    onLeaveQuestion: none,
    onCloseRequested: none,
    onQuitRequested: none,
    closeWindow: async () => {},
    destroyWindow: async () => {},
    openExternal: async () => {},
  };
  return new ClientStore({
    page,
    documents: new StoreDocuments(backend, { webClient: !desktop }),
    services: new HostServices(null),
    // Saving plays no sound.
    sound: { applySettings: none, setFocused: none, setActiveTab: none },
    appearance: NO_APPEARANCE,
    makeTab: (owner, profileId, characterId) =>
      new Tab(owner, profileId, characterId, {
        parts: {
          ...quietTabParts(),
          login: makeLoginWatcher,
          log: NO_LOG_WRITER,
          map: (tab) => new TabMap(tab),
          meter: (tab) => new TabMeter(tab),
        },
      }),
  });
}

// The store's own part: a backend that keeps the document instead of serialising it.
const kept = { ...bridge, saveStore: async () => {}, saveHistory: async () => {} };
const median = (list: number[]): number => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const paths = [
  ['save', webBackend(storage), false],
  ['save (desktop, bridge clone)', bridge, true],
  ['save (store only)', kept, true],
] as const;
for (const [label, backend, desktop] of paths) {
  const store = storeOver(backend, desktop);
  store.data = await store.documents.loadStoreData();
  const times: number[] = [];
  for (let i = 0; i < SAVES; i++) {
    store.data.settings.welcomed = i % 2 === 0;
    store.save();
    const started = performance.now();
    await store.saveNow();
    times.push(performance.now() - started);
    console.log(`${label}: ${times[i].toFixed(1)} ms`);
  }
  console.log(`${label} median: ${median(times).toFixed(1)} ms`);
}
