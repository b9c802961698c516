import { mount } from 'svelte';
import MainPage from './components/MainPage.svelte';
import { invoke, isDesktop, setZoom } from './core/host';
import { desktopBackend, webBackend } from './core/store/backends';
import { ClientStore } from './core/store/client-store.svelte';
import { StoreDocuments } from './core/store/documents';
import { HostServices } from './core/store/host-services';
import { PlaceholderSoundEngine } from './core/store/placeholders';
import { pageAppearance } from './components/appearance/page-appearance';
import { idleUpdates } from './components/updates';
import { browserPage, pageStorage } from './page-environment';

const appearance = pageAppearance(setZoom);
// The one sound engine and the one store, holding the default document until init has loaded.
const sound = new PlaceholderSoundEngine();
const store = new ClientStore({
  page: browserPage(),
  documents: new StoreDocuments(isDesktop ? desktopBackend(invoke) : webBackend(pageStorage), { webClient: !isDesktop }),
  services: new HostServices(isDesktop ? invoke : null),
  sound,
  appearance,
});

mount(MainPage, { target: document.getElementById('app')!, props: { store, updates: idleUpdates } });
