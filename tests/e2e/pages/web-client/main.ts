// The web client composed as web/main.ts composes it, with its store handed to the test as
// `window.qm`: the test edits automation in place through it, as the automation panel does.
import { mount } from 'svelte';
import MainPage from '../../../../web/components/MainPage.svelte';
import { pageAppearance } from '../../../../web/components/appearance/page-appearance';
import { domLinePainter } from '../../../../web/components/output/line-paint';
import type { OutputView } from '../../../../web/components/output/OutputView';
import { invoke } from '../../../../web/core/host';
import { makeLoginWatcher } from '../../../../web/core/login/login-watcher';
import { NO_LOG_WRITER } from '../../../../web/core/logs/log-writer-api';
import { placeholderParts, PlaceholderSoundEngine } from '../../../../web/core/placeholders';
import { webBackend } from '../../../../web/core/store/backends';
import { ClientStore } from '../../../../web/core/store/client-store.svelte';
import { StoreDocuments } from '../../../../web/core/store/documents';
import { HostServices } from '../../../../web/core/store/host-services';
import { LineHandler } from '../../../../web/core/tab/line-handler';
import { Tab } from '../../../../web/core/tab/tab.svelte';
import { UpdateStore } from '../../../../web/core/updates/update-store.svelte';
import { browserPage, pageStorage } from '../../../../web/page-environment';

const store = new ClientStore<Tab<OutputView>>({
  page: browserPage(),
  documents: new StoreDocuments(webBackend(pageStorage), { webClient: true }),
  services: new HostServices(null),
  sound: new PlaceholderSoundEngine(),
  // The web client zooms nothing of its own.
  appearance: pageAppearance(async () => {}),
  makeTab: (owner, profileId, characterId) =>
    new Tab<OutputView>(owner, profileId, characterId, {
      parts: {
        ...placeholderParts(),
        login: makeLoginWatcher,
        log: NO_LOG_WRITER,
        engineSide: (engine) => engine,
        lines: (tab) => new LineHandler(tab, domLinePainter),
      },
    }),
});

// The web client never updates itself.
const updates = new UpdateStore({ desktop: false, invoke, connectedCount: () => store.connectedCount, flushAll: () => store.flushAll() });

mount(MainPage, { target: document.getElementById('app')!, props: { store, updates } });
Object.assign(window, { qm: { store } });
