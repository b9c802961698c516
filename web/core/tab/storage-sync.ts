// Keeps a tab's Lua storage tables in step with the saved documents: hands each changed table the
// worker serialised to the store, and takes in what another tab of the same MUD saved.
import type { LuaBridgeApi, StorageResult, StorageScope } from '../lua/lua-bridge-api';
import { STORAGE_TABLE_NAMES, type LuaLife } from './lua-life';
import type { StoreTab } from './store-tab';
import type { TabOutputView } from './tab-output';
import type { TabStore } from './tab-store';

/** The longest storage text a tab saves; the text is ASCII, so this is 1 MB. */
export const STORAGE_TEXT_LIMIT = 1_048_576;

const SCOPES: readonly StorageScope[] = ['character', 'mud', 'global'];

export const storageErrorText = (scope: StorageScope, error: string): string =>
  `${STORAGE_TABLE_NAMES[scope]} couldn't be saved: ${error}.`;
export const storageTooBigText = (scope: StorageScope): string => `${STORAGE_TABLE_NAMES[scope]} is over 1 MB, so it isn't being saved.`;

/** What the storage sync needs of its tab; the tab itself is named to the store as the saver. */
export interface StorageHost extends StoreTab {
  readonly luaLife: Pick<LuaLife, 'bridge' | 'ran' | 'synced' | 'unreadable'>;
  readonly store: Pick<TabStore, 'lookup' | 'storageSaved'>;
  readonly output: TabOutputView | null;
}

export class StorageSync {
  /** Scope and message pairs already shown in this tab. */
  private readonly warned = new Set<string>();

  constructor(private readonly tab: StorageHost) {}

  /** Hands the bridge's changed tables to the store; nothing unless it is alive. */
  async sync(bridge: LuaBridgeApi | null): Promise<void> {
    if (!bridge?.alive) return;
    const tab = this.tab;
    const life = tab.luaLife;
    life.ran = false;
    bridge.takeRan();
    let result;
    try {
      result = await bridge.serialize(this.hasCharacter());
    } catch {
      return;
    }
    if (result) this.save(result);
  }

  /** Hands each table's text that differs from the last synced one to the store, or shows why not. */
  save(result: Partial<StorageResult>): void {
    const tab = this.tab;
    const life = tab.luaLife;
    for (const scope of SCOPES) {
      const outcome = result[scope];
      // A character deleted since the worker started has no table left to save.
      if (!outcome || (scope === 'character' && !this.hasCharacter())) continue;
      if ('error' in outcome) {
        this.warn(scope, storageErrorText(scope, outcome.error));
        continue;
      }
      // A table whose saved text could not be read stays as saved: writing it would lose that text.
      if (outcome.ok === life.synced[scope] || life.unreadable.has(scope)) continue;
      if (outcome.ok.length > STORAGE_TEXT_LIMIT) {
        this.warn(scope, storageTooBigText(scope));
        continue;
      }
      life.synced[scope] = outcome.ok;
      tab.store.storageSaved(scope, outcome.ok, tab);
    }
  }

  /** Another tab saved a table this one shares: taken in unless this copy changed since its last sync. */
  async updated(scope: StorageScope, text: string): Promise<void> {
    const life = this.tab.luaLife;
    const bridge = life.bridge;
    if (!bridge?.alive) return;
    try {
      const reply = await bridge.replaceStorage(STORAGE_TABLE_NAMES[scope], life.synced[scope], text);
      if (!reply.replaced) return;
      const outcome = reply.storage?.[scope];
      life.synced[scope] = outcome && 'ok' in outcome ? outcome.ok : text;
      // The saved text is the other tab's now, which this copy holds.
      life.unreadable.delete(scope);
    } catch {
      // The copy stays as it was.
    }
  }

  private hasCharacter(): boolean {
    const tab = this.tab;
    return Boolean(tab.store.lookup(tab.profileId, tab.characterId)?.character);
  }

  private warn(scope: StorageScope, message: string): void {
    const key = `${scope} ${message}`;
    if (this.warned.has(key)) return;
    this.warned.add(key);
    this.tab.output?.error(message);
  }
}
