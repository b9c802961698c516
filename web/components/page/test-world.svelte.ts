// The main page over a store whose tabs are real Tabs on in-memory transports, for component tests.
import { FakeTransport } from '../../../tests/fixtures/connection-fakes';
import { appFolders } from '../../core/app-folders';
import { builtInProfile, newCharacter, newProfile, type MudProfile } from '../../core/profiles/profiles';
import { desktopBackend } from '../../core/store/backends';
import { ClientStore } from '../../core/store/client-store.svelte';
import { StoreDocuments } from '../../core/store/documents';
import { HostServices } from '../../core/store/host-services';
import { testTabParts } from '../../core/tab/tab-test-support';
import { NO_APPEARANCE } from '../../core/appearance/appearance-api';
import { defaultStoreData } from '../../core/store/store-data';
import { FakeHost, FakePage, RecordingSound } from '../../core/store/test-support';
import { Tab } from '../../core/tab/tab.svelte';
import type { OutputView } from '../output/OutputView';
import type { AppInfo, PageUpdates, UpdatePhase, UpdateOffer } from '../../core/updates/page-updates';

export interface PageWorld {
  store: ClientStore<Tab<OutputView>>;
  host: FakeHost;
  page: FakePage;
  /** Transports by the order their tabs connected. */
  transports: FakeTransport[];
  updates: TestUpdates;
}

export class TestUpdates implements PageUpdates {
  info = $state<AppInfo | null>(null);
  status = $state<UpdatePhase>('idle');
  available = $state<UpdateOffer | null>(null);
  error = $state('');
  prompt = $state(false);
  installs = 0;
  async init() {}
  async check() {}
  offer() {
    this.prompt = true;
  }
  async install() {
    this.installs += 1;
  }
}

export const mud = (name: string, ...characters: string[]): MudProfile => ({
  ...newProfile(),
  id: name.toLowerCase(),
  name,
  connection: { kind: 'telnet', host: `${name.toLowerCase()}.example`, port: 4000, tls: false },
  characters: characters.map((character) => ({ ...newCharacter(character, false), id: character.toLowerCase() })),
});

/** A store (desktop or web) whose saved document holds these profiles after the built-in one. */
export function pageWorld(profiles: MudProfile[] = [], { desktop = true, welcomed = true } = {}): PageWorld {
  const host = new FakeHost();
  const page = new FakePage(desktop);
  const transports: FakeTransport[] = [];
  const document = defaultStoreData();
  document.profiles = [builtInProfile(), ...profiles];
  document.settings.welcomed = welcomed;
  host.files.profiles = JSON.parse(JSON.stringify(document));
  const updates = new TestUpdates();
  const store = new ClientStore<Tab<OutputView>>({
    page,
    documents: new StoreDocuments(desktopBackend(host.invoke), { webClient: !desktop }),
    services: new HostServices(host.invoke),
    sound: new RecordingSound(),
    appearance: NO_APPEARANCE,
    folders: () => appFolders(updates.info),
    makeTab: (owner, profileId, characterId) =>
      new Tab<OutputView>(owner, profileId, characterId, {
        parts: testTabParts(),
        makeTransport: () => {
          const transport = new FakeTransport();
          transports.push(transport);
          return transport;
        },
      }),
  });
  return { store, host, page, transports, updates };
}
