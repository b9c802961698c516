// The page's update state as the main page starts and shows it; the update store implements it.

export type UpdatePhase = 'idle' | 'checking' | 'none' | 'downloading' | 'ready' | 'error';

export interface UpdateOffer {
  version: string;
  notes?: string;
}

/** The update store as the main page starts it in the desktop app. */
export interface UpdateStoreApi {
  init(): Promise<void>;
}

export interface PageUpdates extends UpdateStoreApi {
  readonly status: UpdatePhase;
  readonly available: UpdateOffer | null;
  /** The install question is showing. */
  prompt: boolean;
  offer(): void;
  install(): Promise<void>;
}
