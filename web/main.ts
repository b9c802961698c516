// The page's composition root: it builds each subsystem and hands the store a tab factory that
// gives every new tab its own parts.
import { mount } from 'svelte';
import MainPage from './components/MainPage.svelte';
import { pageAppearance } from './components/appearance/page-appearance';
import { themeValue } from './components/appearance/theme-value';
import type { OutputView } from './components/output/OutputView';
import { appFolders, type AppFolders } from './core/app-folders';
import { UPDATE_FIRST_CHECK_MS } from './core/build';
import { invoke, isDesktop, setZoom } from './core/host';
import { makeLoginWatcher } from './core/login/login-watcher';
import { LogWriter } from './core/logs/log-writer';
import { tabSound } from './core/sound/tab-sound';
import { desktopBackend, webBackend } from './core/store/backends';
import { ClientStore } from './core/store/client-store.svelte';
import { StoreDocuments } from './core/store/documents';
import { HostServices } from './core/store/host-services';
import { LuaBridge } from './core/lua/bridge';
import type { LuaBridgeFactory } from './core/lua/lua-bridge-api';
import { spawnLuaWorker } from './core/lua/spawn';
import { systemClock } from './core/clock';
import { LineHandler } from './core/tab/line-handler';
import { TabMap } from './core/map/tab-map';
import { TabMeter } from './core/meter/tab-meter';
import { TabBackdrop } from './core/screens/tab-backdrop';
import { Tab } from './core/tab/tab.svelte';
import type { LoginScreensModule } from './core/screens/login-screen-types';
import { ModuleOnce } from './core/screens/module-once';
import { TabScreens } from './core/screens/tab-screens';
import { domLinePainter } from './components/output/line-paint';
import { SoundEngine } from './components/sound/sound-engine';
import { UpdateStore } from './core/updates/update-store.svelte';
import { browserPage, pageStorage } from './page-environment';

const appearance = pageAppearance(setZoom);

// The login screens load once for the page, when the first tab of the built-in game needs them.
const loginScreens = new ModuleOnce<LoginScreensModule>(() => import('./screens/login'));
const reducedMotion = () => matchMedia('(prefers-reduced-motion: reduce)').matches;

// Each tab whose automation uses Lua gets a worker of its own.
const luaBridge: LuaBridgeFactory = (onOps, onDied, onStorage) => {
  const bridge: LuaBridge = new LuaBridge(onOps, onDied, spawnLuaWorker, (changed) => onStorage(bridge, changed));
  return bridge;
};
// The host's facts (app_info) come with the update store, which asks for them at start.
const updates: UpdateStore = new UpdateStore({
  desktop: isDesktop,
  invoke,
  connectedCount: () => store.connectedCount,
  flushAll: () => store.flushAll(),
  firstCheckMs: UPDATE_FIRST_CHECK_MS,
});

// The one sound engine and the one store, holding the default document until init has loaded.
const sound = new SoundEngine();
const store = new ClientStore<Tab<OutputView>>({
  page: browserPage(),
  documents: new StoreDocuments(isDesktop ? desktopBackend(invoke) : webBackend(pageStorage), { webClient: !isDesktop }),
  services: new HostServices(isDesktop ? invoke : null),
  sound,
  appearance,
  folders: (): AppFolders => appFolders(updates.info),
  // Each tab gets its own log writer, which reads the tab's log name and tells it of a failed append.
  makeTab: (owner, profileId, characterId) => {
    const log: LogWriter = new LogWriter({
      name: (): string => tab.logName,
      settings: () => store.logSettings,
      append: isDesktop ? (file, text) => invoke('log_append', { file, text }) : null,
      clock: systemClock,
      themeValue: themeValue(document),
      failed: (text) => tab.system(text),
    });
    // The tab's sound files and player, which read its id and profile and tell it of problems.
    const sounds = tabSound({
      engine: sound,
      host: isDesktop ? invoke : null,
      soundsFolder: () => store.folders.sounds,
      tabId: () => tab.id,
      profile: () => store.lookup(profileId, null)?.profile ?? null,
      note: (text) => tab.soundProblem(text),
    });
    const tab: Tab<OutputView> = new Tab<OutputView>(owner, profileId, characterId, {
      parts: {
        ...sounds,
        login: makeLoginWatcher,
        luaBridge,
        log,
        engineSide: (engine) => engine,
        lines: (tab) => new LineHandler(tab, domLinePainter),
        map: (tab) => new TabMap(tab),
        meter: (tab) => new TabMeter(tab),
        screens: (tab) => new TabScreens(tab, { screens: loginScreens, clock: systemClock, reducedMotion }),
        // The drawing module comes with the first wanted backdrop.
        backdrop: (host) =>
          new TabBackdrop(host, {
            load: () => import('./screens/backdrop/index').then((module) => module.backdropModule),
            output: () => tab.output,
            still: reducedMotion,
          }),
      },
    });
    return tab;
  },
});

mount(MainPage, { target: document.getElementById('app')!, props: { store, updates } });
