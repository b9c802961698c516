// The page's composition root: it builds each subsystem (or its placeholder) and hands the store a
// tab factory that gives every new tab its own parts.
import { mount } from 'svelte';
import MainPage from './components/MainPage.svelte';
import { pageAppearance } from './components/appearance/page-appearance';
import type { OutputView } from './components/output/OutputView';
import { UPDATE_FIRST_CHECK_MS } from './core/build';
import { invoke, isDesktop, setZoom } from './core/host';
import { placeholderParts, PlaceholderSoundEngine } from './core/placeholders';
import { desktopBackend, webBackend } from './core/store/backends';
import { ClientStore } from './core/store/client-store.svelte';
import { StoreDocuments } from './core/store/documents';
import { HostServices } from './core/store/host-services';
import { LineHandler } from './core/tab/line-handler';
import { Tab } from './core/tab/tab.svelte';
import { domLinePainter } from './components/output/line-paint';
import { UpdateStore } from './core/updates/update-store.svelte';
import { browserPage, pageStorage } from './page-environment';

const appearance = pageAppearance(setZoom);
// The one sound engine and the one store, holding the default document until init has loaded.
const sound = new PlaceholderSoundEngine();
const store = new ClientStore<Tab<OutputView>>({
  page: browserPage(),
  documents: new StoreDocuments(isDesktop ? desktopBackend(invoke) : webBackend(pageStorage), { webClient: !isDesktop }),
  services: new HostServices(isDesktop ? invoke : null),
  sound,
  appearance,
  makeTab: (owner, profileId, characterId) =>
    new Tab<OutputView>(owner, profileId, characterId, {
      parts: { ...placeholderParts(), engineSide: (engine) => engine, lines: (tab) => new LineHandler(tab, domLinePainter) },
    }),
});

const updates = new UpdateStore({
  desktop: isDesktop,
  invoke,
  connectedCount: () => store.connectedCount,
  flushAll: () => store.flushAll(),
  firstCheckMs: UPDATE_FIRST_CHECK_MS,
});

mount(MainPage, { target: document.getElementById('app')!, props: { store, updates } });
