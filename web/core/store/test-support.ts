// Fakes below the store's boundaries for its tests: a host that answers commands, a page, a tab.
import type { MudProfile } from '../profiles/profiles';
import type { SoundEngineControls } from '../sound/sound-engine-api';
import type { ConnectionStatus, RoutedLineOptions, SaveOffer, SavedStorageScope, StoreTab, TabOutput } from '../tab/store-tab';
import { desktopBackend, webBackend, type Invoke, type TextStorage } from './backends';
import { ClientStore } from './client-store.svelte';
import { StoreDocuments } from './documents';
import { HostServices } from './host-services';
import type { PageEnvironment } from './page';
import { NO_APPEARANCE, type AppearanceApi } from '../appearance/appearance-api';
import { defaultStoreData } from './store-data';

type Handler = (args: Record<string, unknown>) => unknown;

/** A desktop host: every command answers through its handler (null when it has none). */
export class FakeHost {
  readonly calls: { cmd: string; args: Record<string, unknown> }[] = [];
  readonly handlers = new Map<string, Handler>();
  files: Record<string, unknown> = { profiles: null, history: null };

  constructor() {
    this.handlers.set('profiles_load', () => this.files.profiles);
    this.handlers.set('history_load', () => this.files.history);
    this.handlers.set('profiles_save', ({ data }) => void (this.files.profiles = structuredClone(data)));
    this.handlers.set('history_save', ({ data }) => void (this.files.history = structuredClone(data)));
  }

  readonly invoke: Invoke = async <T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> => {
    this.calls.push({ cmd, args });
    const handler = this.handlers.get(cmd);
    return (handler ? await handler(args) : null) as T;
  };

  /** Makes a command reject with the host's text, or never answer. */
  fail(cmd: string, text: string): void {
    this.handlers.set(cmd, () => Promise.reject(text));
  }

  hang(cmd: string): void {
    this.handlers.set(cmd, () => new Promise(() => {}));
  }

  count(cmd: string): number {
    return this.calls.filter((call) => call.cmd === cmd).length;
  }
}

export class MemoryStorage implements TextStorage {
  readonly items = new Map<string, string>();
  full = false;
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.full) throw new Error('QuotaExceededError');
    this.items.set(key, value);
  }
}

export class FakePage implements PageEnvironment {
  focused = true;
  closeHook: (() => void) | null = null;
  quitHook: (() => void) | null = null;
  leaveQuestion: (() => boolean) | null = null;
  unload: (() => void) | null = null;
  visibility: ((hidden: boolean) => void) | null = null;
  readonly events: string[] = [];

  constructor(readonly desktop: boolean) {}

  hasFocus = () => this.focused;
  onFocusChange() {}
  onUserActivity() {}
  onUnload(listener: () => void) {
    this.unload = listener;
  }
  onVisibilityChange(listener: (hidden: boolean) => void) {
    this.visibility = listener;
  }
  onLeaveQuestion(ask: () => boolean) {
    this.leaveQuestion = ask;
  }
  onCloseRequested(hook: () => void) {
    this.closeHook = hook;
  }
  onQuitRequested(hook: () => void) {
    this.quitHook = hook;
  }
  async closeWindow() {
    this.events.push('close');
  }
  async destroyWindow() {
    this.events.push('destroy');
  }
  async openExternal(address: string) {
    this.events.push(`open ${address}`);
  }
}

export class RecordingSound implements SoundEngineControls {
  readonly active: (number | null)[] = [];
  applySettings() {}
  setFocused() {}
  setActiveTab(id: number | null) {
    this.active.push(id);
  }
}

let lastTabId = 0;

/** A tab that never connects: it keeps its identity and title and does nothing else. */
export class QuietTab implements StoreTab {
  readonly id = ++lastTabId;
  characterId: string | null;
  status: ConnectionStatus = 'disconnected';
  title = '';
  mudName = '';
  unread = false;
  reconnectAt: number | null = null;
  saveOffer: SaveOffer | null = null;
  history: string[];
  output: TabOutput | null = null;

  constructor(
    readonly store: ClientStore,
    readonly profileId: string,
    characterId: string | null,
  ) {
    this.characterId = characterId;
    this.history = store.historyFor(profileId, characterId);
    this.refreshTitle();
  }

  get answersTo(): readonly string[] {
    return [this.title];
  }

  get label(): string {
    return this.title;
  }

  get refusesRouted(): string | null {
    return this.status === 'connected' ? null : "isn't connected";
  }

  refreshTitle(): void {
    const found = this.store.lookup(this.profileId, this.characterId);
    this.mudName = found?.profile.name ?? 'Unknown MUD';
    this.title = found?.character?.name ?? this.mudName;
  }

  adoptCharacter(characterId: string): void {
    this.characterId = characterId;
    this.store.historyChanged(this);
    this.saveOffer = null;
    this.refreshTitle();
  }

  connect(): void {}
  reconnectNow(): void {}
  dispose(): void {}
  async syncStorage(): Promise<void> {}
  async flushLog(): Promise<void> {}
  restartTimers(): void {}
  ensureLua(): void {}
  async reloadLua(): Promise<void> {}
  pushVars(): void {}
  refreshMeter(): void {}
  refreshMap(): void {}
  storageUpdated(_scope: SavedStorageScope, _text: string): void {}
  sendLine(_text: string, _fromLabel?: string, _options?: RoutedLineOptions): void {}
  system(_text: string): void {}
}

/** A quiet tab whose status tests set and whose calls they read. */
export class TestTab extends QuietTab {
  readonly lines: string[] = [];
  readonly calls: string[] = [];

  setStatus(status: ConnectionStatus): this {
    this.status = status;
    return this;
  }
  override connect() {
    this.calls.push('connect');
  }
  override dispose() {
    this.calls.push('dispose');
  }
  override system(text: string) {
    this.lines.push(text);
  }
  override async syncStorage() {
    this.calls.push('syncStorage');
  }
  override async flushLog() {
    this.calls.push('flushLog');
  }
  override sendLine(text: string, fromLabel?: string) {
    this.calls.push(fromLabel === undefined ? `send ${text}` : `send ${text} from ${fromLabel}`);
  }
}

export interface TestStore {
  store: ClientStore;
  host: FakeHost;
  storage: MemoryStorage;
  page: FakePage;
  sound: RecordingSound;
  tabs: TestTab[];
}

/** A store over fakes: the desktop app with a fake host, or the web client over memory storage. */
export function testStore({
  desktop = true,
  appearance = NO_APPEARANCE,
}: { desktop?: boolean; appearance?: AppearanceApi } = {}): TestStore {
  const host = new FakeHost();
  const storage = new MemoryStorage();
  const page = new FakePage(desktop);
  const sound = new RecordingSound();
  const documents = new StoreDocuments(desktop ? desktopBackend(host.invoke) : webBackend(storage), { webClient: !desktop });
  const tabs: TestTab[] = [];
  const store: ClientStore = new ClientStore({
    page,
    documents,
    services: new HostServices(desktop ? host.invoke : null),
    sound,
    appearance,
    // The test tabs keep the whole store, for the tests to reach its document.
    makeTab: (_owner, profileId, characterId): StoreTab => {
      const tab = new TestTab(store, profileId, characterId);
      tabs.push(tab);
      return tab;
    },
  });
  return { store, host, storage, page, sound, tabs };
}

/** A started store (desktop or web) whose saved document holds these profiles. */
export async function storeWith(profiles: MudProfile[], { desktop = true, picker = false } = {}): Promise<TestStore> {
  const t = testStore({ desktop });
  const document = JSON.parse(JSON.stringify({ ...defaultStoreData(), profiles }));
  document.settings.showPickerAtLaunch = picker;
  t.host.files.profiles = document;
  t.storage.setItem('quillmere.profiles', JSON.stringify(document));
  await t.store.init();
  return t;
}
