// The one store of the page: the document in use, the open tabs, the dialog and panel flags, the
// start of the client, saving, and the questions tabs ask about settings and automation. The
// views read its reactive fields directly and call its operations.
import { untrack } from 'svelte';
import { SvelteMap } from 'svelte/reactivity';
import { USUAL_FOLDERS, type AppFolders } from '../app-folders';
import type { AppearanceApi } from '../appearance/appearance-api';
import { DEFAULT_SEPARATOR } from '../automation/commands';
import type { ScopeSets } from '../automation/engine';
import { emptyAutomationSet } from '../automation/items';
import { systemClock, type Clock, type TimerHandle } from '../clock';
import type { StorageTexts } from '../lua/lua-bridge-api';
import { BUILTIN_PROFILE_ID, type Character, type MudProfile } from '../profiles/profiles';
import type { SoundEngineControls } from '../sound/sound-engine-api';
import { member } from '../values';
import type { StoreDocuments } from './documents';
import type { HostServices } from './host-services';
import type { PageEnvironment } from './page';
import { acceptSave, declineSave, deleteProfile, saveProfile, shouldOfferSave, type TypedPasswords } from './profile-changes';
import { routeCommand } from './route';
import { DocumentSaver } from './saving';
import { defaultStoreData, historyKey, type HistoryData, type StoreData } from './store-data';
import type { RouteOptions, SavedStorageScope, StoreTab, TabFactory } from '../tab/store-tab';
import type { TabStore } from '../tab/tab-store';

/** At close and quit, the flush gets this long; whatever is not written by then is lost. */
export const QUIT_FLUSH_MS = 2000;
export const CLOCK_TICK_MS = 1000;

export const OTHER_VERSION_TEXT =
  "Your saved profiles are from another version of Quillmere, so this one started with the defaults and won't save anything this time.";

export function keptProfilesText(where: string): string {
  return `Your saved profiles couldn't be read, so Quillmere started with the defaults. A copy of them is kept in ${where}.`;
}

export function keptHistoryText(where: string): string {
  return `Your command history couldn't be read, so it starts empty. A copy of it is kept in ${where}.`;
}

/** The open yes/no question. */
export interface Question {
  title: string;
  why: string;
  /** The label of the yes button. */
  ok: string;
  answer(value: boolean): void;
}

export interface LuaErrorMark {
  line: number | null;
  message: string;
}

export interface ClientStoreOptions<T extends StoreTab> {
  page: PageEnvironment;
  documents: StoreDocuments;
  services: HostServices;
  sound: SoundEngineControls;
  appearance: AppearanceApi;
  makeTab: TabFactory<T>;
  clock?: Clock;
  /** The desktop app's folders as the player is shown them; the usual ones when not given. */
  folders?: () => AppFolders;
}

/** `T` is the type of tab the factory makes, so the page reads its own tab type from `tabs`. */
export class ClientStore<T extends StoreTab = StoreTab> implements TabStore {
  // The document is held raw: a deep proxy over thousands of automation items would slow every
  // save and every line the automation engine matches. Views redraw through the revision instead,
  // which every change notice moves (through `save`).
  #document = $state.raw<StoreData>(defaultStoreData());
  #revision = $state(0);
  tabs = $state<T[]>([]);
  activeId = $state<number | null>(null);
  debug = $state(false);
  pickerOpen = $state(false);
  panelOpen = $state(false);
  panelWide = $state(false);
  editing = $state<MudProfile | null>(null);
  asking = $state.raw<Question | null>(null);
  loaded = $state(false);
  now = $state(0);
  luaErrors = new SvelteMap<string, LuaErrorMark>();
  settingsOpen = $state<string | null>(null);
  linkPrompt = $state<string | null>(null);
  quitPrompt = $state(false);
  /** Messages for the main page to show that belong to no tab. */
  notices = $state<string[]>([]);

  /** Set by the automation panel: answers false to keep the panel open. */
  panelGuard: (() => boolean) | null = null;
  quitting = false;

  readonly page: PageEnvironment;
  readonly documents: StoreDocuments;
  readonly services: HostServices;
  private readonly sound: SoundEngineControls;
  private readonly appearance: AppearanceApi;
  private readonly makeTab: TabFactory<T>;
  private readonly clock: Clock;
  private readonly foldersNow: () => AppFolders;
  /** The save timers, the order of writes and the failed-save warning. */
  readonly saving: DocumentSaver;

  constructor(options: ClientStoreOptions<T>) {
    this.page = options.page;
    this.documents = options.documents;
    this.services = options.services;
    this.sound = options.sound;
    this.appearance = options.appearance;
    this.makeTab = options.makeTab;
    this.clock = options.clock ?? systemClock;
    this.foldersNow = options.folders ?? (() => USUAL_FOLDERS);
    this.now = this.clock.now();
    this.saving = new DocumentSaver(
      this.clock,
      this.documents,
      () => this.#document,
      (text) => this.warn(text),
    );
  }

  /** The document in use; edit it in place, then call a change notice (or `save`). */
  get data(): StoreData {
    void this.#revision;
    return this.#document;
  }

  set data(document: StoreData) {
    this.#document = document;
  }

  /** Read again each time: the host names them only once it has answered at start. */
  get folders(): AppFolders {
    return this.foldersNow();
  }

  get active(): T | null {
    return this.tabs.find((tab) => tab.id === this.activeId) ?? null;
  }

  /** The web client offers only the built-in game. */
  get shownProfiles(): MudProfile[] {
    return this.page.desktop ? this.data.profiles : this.data.profiles.filter((profile) => profile.id === BUILTIN_PROFILE_ID);
  }

  // ---- start-up

  async init(): Promise<void> {
    this.data = await this.documents.loadStoreData();
    const { otherVersion, kept } = this.documents;
    if (otherVersion) {
      this.notices.push(OTHER_VERSION_TEXT);
      // The user has been told; the storage-full warning would only mislead.
      this.saving.saveWarned = true;
    }
    if (kept.profiles !== null) this.notices.push(keptProfilesText(kept.profiles));
    if (kept.history !== null) this.notices.push(keptHistoryText(kept.history));
    this.appearanceChanged(false);
    this.loaded = true;

    const { page, sound } = this;
    sound.applySettings($state.snapshot(this.data.settings.audio));
    sound.setFocused(page.hasFocus());
    page.onFocusChange((focused) => sound.setFocused(focused));
    page.onUserActivity(() => {
      if (page.hasFocus()) sound.setFocused(true);
    });
    this.clock.setInterval(() => (this.now = this.clock.now()), CLOCK_TICK_MS);
    page.onUnload(() => void this.flushAll());
    page.onVisibilityChange((hidden) => {
      if (hidden) void this.flushAll();
      else for (const tab of this.tabs) if (tab.reconnectAt !== null) tab.reconnectNow();
    });
    if (page.desktop) {
      void this.services.pruneLogs(this.data.settings.logDays);
      page.onCloseRequested(() => void this.closeRequested());
      page.onQuitRequested(() => void this.quit());
    } else {
      page.onLeaveQuestion(() => this.data.settings.confirmQuit && this.connectedCount > 0);
    }
    this.openAtLaunch();
  }

  /** A failed save is told in the active tab; without one, where the page shows its notices. */
  private warn(text: string): void {
    const tab = this.active;
    if (tab) tab.system(text);
    else if (!this.notices.includes(text)) this.notices.push(text);
  }

  private openAtLaunch(): void {
    if (this.data.settings.showPickerAtLaunch) {
      this.pickerOpen = true;
      return;
    }
    const profiles = this.shownProfiles;
    const marked = profiles.flatMap((profile) =>
      profile.characters.filter((character) => character.connectAtLaunch).map((character) => [profile.id, character.id] as const),
    );
    for (const [profileId, characterId] of marked) this.open(profileId, characterId);
    if (marked.length > 0) return;
    if (profiles.some((profile) => profile.characters.length > 0)) this.pickerOpen = true;
    else this.open(BUILTIN_PROFILE_ID, null);
  }

  // ---- tabs

  open(profileId: string, characterId: string | null): T {
    if (characterId !== null) {
      const existing = this.tabs.find((tab) => tab.profileId === profileId && tab.characterId === characterId);
      if (existing) {
        this.activate(existing.id);
        if (existing.status === 'disconnected') existing.connect();
        return existing;
      }
    }
    const tab = this.makeTab(this, profileId, characterId);
    this.tabs.push(tab);
    this.activate(tab.id);
    return tab;
  }

  activate(id: number | null): void {
    this.activeId = id;
    this.sound.setActiveTab(id);
    const tab = this.active;
    if (tab) tab.unread = false;
  }

  close(tab: T): void {
    const index = this.tabs.indexOf(tab);
    if (index < 0) return;
    tab.dispose();
    this.tabs.splice(index, 1);
    if (this.activeId === tab.id) this.activate((this.tabs[index] ?? this.tabs.at(-1))?.id ?? null);
    if (this.tabs.length === 0) this.pickerOpen = true;
  }

  cycle(step: 1 | -1): void {
    const count = this.tabs.length;
    if (count === 0) return;
    const index = this.tabs.findIndex((tab) => tab.id === this.activeId);
    this.activate(this.tabs[(index + step + count) % count].id);
  }

  lookup(profileId: string, characterId: string | null): { profile: MudProfile; character: Character | null } | null {
    const profile = this.data.profiles.find((candidate) => candidate.id === profileId);
    if (!profile) return null;
    const character = characterId === null ? null : (profile.characters.find((candidate) => candidate.id === characterId) ?? null);
    return { profile, character };
  }

  isActive(tab: StoreTab): boolean {
    return tab.id === this.activeId;
  }

  /** Tabs that are connected or connecting. */
  get connectedCount(): number {
    return this.tabs.filter((tab) => tab.status !== 'disconnected').length;
  }

  /** Another live tab of a character goes by this title (ignoring case). */
  nameInUse(title: string, exceptTab: StoreTab): boolean {
    const wanted = title.toLowerCase();
    return this.tabs.some(
      (tab) => tab !== exceptTab && tab.characterId !== null && tab.status !== 'disconnected' && tab.title.toLowerCase() === wanted,
    );
  }

  route(fromTab: StoreTab, name: string, command: string, options: RouteOptions): string | null {
    return routeCommand(this.tabs, fromTab, name, command, options);
  }

  // ---- what tabs ask on every use

  scopes(profileId: string, characterId: string | null): ScopeSets {
    const found = this.lookup(profileId, characterId);
    return {
      global: this.data.global,
      profile: found?.profile.automation ?? emptyAutomationSet(),
      character: found?.character?.automation ?? null,
      separator: found?.profile.separator ?? DEFAULT_SEPARATOR,
    };
  }

  storageFor(profileId: string, characterId: string | null): StorageTexts {
    const found = this.lookup(profileId, characterId);
    return {
      character: found?.character ? (found.character.storage ?? '') : null,
      mud: found?.profile.storage ?? '',
      global: this.data.globalStorage ?? '',
    };
  }

  get logSettings(): { logging: boolean; htmlLogs: boolean } {
    return { logging: this.data.settings.logging, htmlLogs: this.data.settings.htmlLogs };
  }

  get animatedLogin(): boolean {
    return this.data.settings.output.animatedLogin;
  }

  get mapOpen(): boolean {
    return this.data.settings.mapOpen;
  }

  get meterOn(): boolean {
    return this.data.settings.meter;
  }

  get darkTheme(): boolean {
    return this.appearance.isDarkTheme(this.data.settings.appearance.theme);
  }

  get zoneBackgrounds(): boolean {
    return this.data.settings.output.zoneBackgrounds && this.darkTheme;
  }

  get debugView(): boolean {
    return this.debug;
  }

  get historySize(): number {
    return this.data.settings.input.historySize;
  }

  historyKey(profileId: string, characterId: string | null): string {
    return historyKey(profileId, characterId);
  }

  /** A copy of the saved history of that key, while history saving is on. */
  historyFor(profileId: string, characterId: string | null): string[] {
    if (!this.data.settings.input.saveHistory) return [];
    const lines = member(this.data.history, historyKey(profileId, characterId));
    return Array.isArray(lines) ? lines.slice(-this.historySize) : [];
  }

  // ---- saving

  /**
   * Redraws what shows the document and writes it SAVE_DELAY_MS after the first of a burst of
   * changes. Call it from handlers and methods: an effect that reads `data` and saves would rerun itself.
   */
  save(): void {
    this.#revision = untrack(() => this.#revision) + 1;
    this.saving.save();
  }

  saveNow(): Promise<void> {
    return this.saving.saveNow();
  }

  historyChanged(tab: StoreTab, command?: string): void {
    const input = this.data.settings.input;
    if (!input.saveHistory) return;
    const key = historyKey(tab.profileId, tab.characterId);
    let lines: string[];
    if (command === undefined) {
      lines = [...tab.history];
    } else {
      const saved = member(this.data.history, key);
      lines = Array.isArray(saved) ? [...saved] : [];
      if (lines.at(-1) !== command) lines.push(command);
    }
    // The key always holds a "/", so it never names a prototype member.
    this.data.history[key] = lines.slice(-input.historySize);
    this.saving.saveHistory();
  }

  saveHistoryNow(history?: HistoryData): Promise<boolean> {
    return this.saving.saveHistoryNow(history);
  }

  clearSavedHistory(): Promise<boolean> {
    this.data.history = {};
    return this.saveHistoryNow();
  }

  /** Lua storage, then logs, then the documents, so storage handed in meanwhile is written too. */
  async flushAll(): Promise<void> {
    const tabs = [...this.tabs];
    await Promise.allSettled(tabs.map((tab) => tab.syncStorage()));
    await Promise.allSettled(tabs.map((tab) => tab.flushLog()));
    await this.saveNow();
  }

  /** The desktop window's close request: asks first while characters are connected. */
  async closeRequested(): Promise<void> {
    if (!this.quitting && this.data.settings.confirmQuit && this.connectedCount > 0) {
      this.quitPrompt = true;
      return;
    }
    await this.flushWithinLimit();
    await this.page.closeWindow().catch((error) => console.error("Couldn't close the window", error));
  }

  /** The quit prompt's Quit: connections are not closed one by one; they end with the process. */
  async quit(): Promise<void> {
    this.quitPrompt = false;
    this.quitting = true;
    await this.flushWithinLimit();
    await this.page.destroyWindow().catch((error) => console.error("Couldn't close the window", error));
  }

  private async flushWithinLimit(): Promise<void> {
    let timer: TimerHandle = null;
    const limit = new Promise<void>((done) => (timer = this.clock.setTimeout(done, QUIT_FLUSH_MS)));
    await Promise.race([this.flushAll().catch(() => {}), limit]);
    this.clock.clearTimeout(timer);
  }

  // ---- change notices (after the caller edited `data` in place)

  appearanceChanged(save = true): void {
    const appearance = this.data.settings.appearance;
    if (this.appearance.applyAppearance($state.snapshot(appearance))) for (const tab of this.tabs) tab.output?.refreshColors();
    if (this.page.desktop) void this.appearance.applyZoom(appearance.zoom);
    if (save) this.save();
  }

  automationChanged(ensure = true): void {
    this.save();
    for (const tab of this.tabs) {
      tab.restartTimers();
      if (ensure) tab.ensureLua();
    }
  }

  scriptsChanged(): void {
    this.automationChanged(false);
    for (const tab of this.tabs) void tab.reloadLua(true);
  }

  varsChanged(): void {
    this.save();
    for (const tab of this.tabs) tab.pushVars();
  }

  audioChanged(): void {
    this.sound.applySettings($state.snapshot(this.data.settings.audio));
    this.save();
  }

  toggleMute(): void {
    const muted = this.data.settings.audio.muted;
    muted.master = !muted.master;
    this.audioChanged();
  }

  meterChanged(): void {
    for (const tab of this.tabs) tab.refreshMeter();
    this.save();
  }

  toggleMap(): void {
    this.data.settings.mapOpen = !this.data.settings.mapOpen;
    for (const tab of this.tabs) tab.refreshMap();
    this.save();
  }

  toggleMeter(tab: StoreTab): void {
    const profile = this.lookup(tab.profileId, null)?.profile;
    if (!profile) return;
    profile.meterOpen = !profile.meterOpen;
    this.save();
  }

  luaError(itemId: string | null, line: number | null, message: string): void {
    if (itemId) this.luaErrors.set(itemId, { line, message });
  }

  clearLuaError(itemId: string): void {
    this.luaErrors.delete(itemId);
  }

  storageSaved(scope: SavedStorageScope, text: string, fromTab: StoreTab): void {
    const found = this.lookup(fromTab.profileId, fromTab.characterId);
    if (scope === 'global') this.data.globalStorage = text;
    else if (scope === 'mud' && found) found.profile.storage = text;
    else if (scope === 'character' && found?.character) found.character.storage = text;
    else return;
    this.save();
    const shares = (tab: StoreTab): boolean =>
      scope === 'global' || (tab.profileId === fromTab.profileId && (scope === 'mud' || tab.characterId === fromTab.characterId));
    for (const tab of this.tabs) if (tab !== fromTab && shares(tab)) tab.storageUpdated(scope, text);
  }

  passwordRejected(profileId: string, characterId: string): void {
    const character = this.lookup(profileId, characterId)?.character;
    if (!character) return;
    character.passwordRejected = true;
    this.save();
  }

  // ---- dialogs and links

  togglePanel(): void {
    if (!this.panelOpen) this.panelOpen = true;
    else if (!this.panelGuard || this.panelGuard()) this.panelOpen = false;
  }

  /** Asks a yes/no question; an open one is answered no first. */
  confirm(title: string, why: string, ok: string): Promise<boolean> {
    this.asking?.answer(false);
    return new Promise((resolve) => {
      const question: Question = {
        title,
        why,
        ok,
        answer: (value) => {
          if (this.asking === question) this.asking = null;
          resolve(value);
        },
      };
      this.asking = question;
    });
  }

  /** A link clicked in game text: only http and https addresses are opened. */
  openLink(address: string): void {
    let url: URL;
    try {
      url = new URL(address);
    } catch {
      return;
    }
    if (url.protocol !== 'https:' && url.protocol !== 'http:') return;
    if (this.data.settings.output.confirmLinks) this.linkPrompt = url.href;
    else void this.launch(url.href);
  }

  async launch(address: string): Promise<void> {
    this.linkPrompt = null;
    try {
      await this.page.openExternal(address);
    } catch (error) {
      console.error("Couldn't open the link", error);
    }
  }

  // ---- save offers and profiles (the work is in profile-changes.ts)

  shouldOfferSave(profileId: string, name: string): boolean {
    return shouldOfferSave(this, profileId, name);
  }

  acceptSave(tab: StoreTab): Promise<void> {
    return acceptSave(this, tab);
  }

  declineSave(tab: StoreTab): void {
    declineSave(this, tab);
  }

  saveProfile(profile: MudProfile, passwords: TypedPasswords): Promise<void> {
    return saveProfile(this, $state.snapshot(profile) as MudProfile, passwords);
  }

  deleteProfile(profile: MudProfile): Promise<void> {
    return deleteProfile(this, profile);
  }
}
