// The web client composed as web/main.ts composes it, with its store handed to the test as
// `window.qm`: the test edits automation in place through it, as the automation panel does.
import { mount } from 'svelte';
import MainPage from '../../../../web/components/MainPage.svelte';
import { pageAppearance } from '../../../../web/components/appearance/page-appearance';
import { domLinePainter } from '../../../../web/components/output/line-paint';
import type { OutputView } from '../../../../web/components/output/OutputView';
import { SoundEngine } from '../../../../web/components/sound/sound-engine';
import { invoke } from '../../../../web/core/host';
import { systemClock } from '../../../../web/core/clock';
import { makeLoginWatcher } from '../../../../web/core/login/login-watcher';
import { NO_LOG_WRITER } from '../../../../web/core/logs/log-writer-api';
import { tabSound } from '../../../../web/core/sound/tab-sound';
import { webBackend } from '../../../../web/core/store/backends';
import { ClientStore } from '../../../../web/core/store/client-store.svelte';
import { StoreDocuments } from '../../../../web/core/store/documents';
import { HostServices } from '../../../../web/core/store/host-services';
import { LuaBridge } from '../../../../web/core/lua/bridge';
import type { LuaBridgeFactory } from '../../../../web/core/lua/lua-bridge-api';
import { spawnLuaWorker } from '../../../../web/core/lua/spawn';
import { LineHandler } from '../../../../web/core/tab/line-handler';
import { TabMap } from '../../../../web/core/map/tab-map';
import { TabMeter } from '../../../../web/core/meter/tab-meter';
import { TabBackdrop } from '../../../../web/core/screens/tab-backdrop';
import { Tab } from '../../../../web/core/tab/tab.svelte';
import type { LoginScreensModule } from '../../../../web/core/screens/login-screen-types';
import { ModuleOnce } from '../../../../web/core/screens/module-once';
import { TabScreens } from '../../../../web/core/screens/tab-screens';
import { UpdateStore } from '../../../../web/core/updates/update-store.svelte';
import { browserPage, pageStorage } from '../../../../web/page-environment';

const loginScreens = new ModuleOnce<LoginScreensModule>(() => import('../../../../web/screens/login'));
const reducedMotion = () => matchMedia('(prefers-reduced-motion: reduce)').matches;
const sound = new SoundEngine();
const luaBridge: LuaBridgeFactory = (onOps, onDied) => new LuaBridge(onOps, onDied, spawnLuaWorker);
const store = new ClientStore<Tab<OutputView>>({
  page: browserPage(),
  documents: new StoreDocuments(webBackend(pageStorage), { webClient: true }),
  services: new HostServices(null),
  sound,
  // The web client zooms nothing of its own.
  appearance: pageAppearance(async () => {}),
  makeTab: (owner, profileId, characterId) => {
    const sounds = tabSound({
      engine: sound,
      host: null,
      soundsFolder: () => store.folders.sounds,
      tabId: () => tab.id,
      profile: () => store.lookup(profileId, null)?.profile ?? null,
      note: (text) => tab.soundProblem(text),
    });
    const tab: Tab<OutputView> = new Tab<OutputView>(owner, profileId, characterId, {
      parts: {
        ...sounds,
        luaBridge,
        login: makeLoginWatcher,
        log: NO_LOG_WRITER,
        engineSide: (engine) => engine,
        lines: (tab) => new LineHandler(tab, domLinePainter),
        map: (tab) => new TabMap(tab),
        meter: (tab) => new TabMeter(tab),
        screens: (tab) => new TabScreens(tab, { screens: loginScreens, clock: systemClock, reducedMotion }),
        // The drawing module comes with the first wanted backdrop.
        backdrop: (host) =>
          new TabBackdrop(host, {
            load: () => import('../../../../web/screens/backdrop/index').then((module) => module.backdropModule),
            output: () => tab.output,
            still: reducedMotion,
          }),
      },
    });
    return tab;
  },
});

// The web client never updates itself.
const updates = new UpdateStore({ desktop: false, invoke, connectedCount: () => store.connectedCount, flushAll: () => store.flushAll() });

mount(MainPage, { target: document.getElementById('app')!, props: { store, updates } });
Object.assign(window, { qm: { store } });
