// The page's update state as the main page and Settings › About start and show it; the update
// store implements it.

export type UpdatePhase = 'idle' | 'checking' | 'none' | 'downloading' | 'ready' | 'error';

export interface UpdateOffer {
  version: string;
  notes?: string;
}

/**
 * The host's answer to `app_info`: the build's distribution channel, its version, whether it updates
 * itself, and the sounds and logs folders as the player is shown them (null when it finds none).
 */
export interface AppInfo {
  flavour: string;
  version: string;
  updates: boolean;
  sounds?: string | null;
  logs?: string | null;
}

/** The update store as the main page starts it in the desktop app. */
export interface UpdateStoreApi {
  init(): Promise<void>;
}

export interface PageUpdates extends UpdateStoreApi {
  /** Null until the host has answered `app_info` (and for good when it failed). */
  readonly info: AppInfo | null;
  readonly status: UpdatePhase;
  readonly available: UpdateOffer | null;
  /** The host's text of the last failure. */
  readonly error: string;
  /** The install question is showing. */
  prompt: boolean;
  /** Looks for, and fetches, a newer version ("Check now"). */
  check(): Promise<void>;
  offer(): void;
  install(): Promise<void>;
}
