// A tab's handling of what arrives while it is connected: finished game lines, GMCP messages, the
// automation timers and the sync of Lua's storage tables.
import type { JsonValue } from '../connection/connection-types';
import type { LuaBridgeApi, StorageResult } from '../lua/lua-bridge-api';
import type { SavedStorageScope } from './store-tab';
import type { LineVerdict } from './tab-output';

export interface TabLineHandling {
  /** A finished game line from the output view. */
  onLine(element: unknown, text: string): LineVerdict;
  /** Words seen in game text and typed lines that complete the prefix, for the command input. */
  completions(prefix: string): readonly string[];
  gmcp(pkg: string, value: JsonValue): void;
  restartTimers(): void;
  stopTimers(): void;
  /** All variables to a live worker. */
  pushVars(): void;
  /** Hands the bridge's storage tables to the store; nothing unless it is alive. */
  syncStorage(bridge: LuaBridgeApi | null): Promise<void>;
  /** The live worker's tables whose text changed, handed to the store as a sync would. */
  storageChanged(changed: Partial<StorageResult>): void;
  /** Another tab saved a storage table this tab shares. */
  storageUpdated(scope: SavedStorageScope, text: string): void;
}
