// The update state as the main page shows it. The update store implements it; until it exists the
// page shows an idle one, which never offers anything.
import type { UpdateStoreApi } from '../core/store/placeholders';

export type UpdatePhase = 'idle' | 'checking' | 'none' | 'downloading' | 'ready' | 'error';

export interface UpdateOffer {
  version: string;
  notes?: string;
}

export interface PageUpdates extends UpdateStoreApi {
  readonly status: UpdatePhase;
  readonly available: UpdateOffer | null;
  /** The install question is showing. */
  prompt: boolean;
  offer(): void;
  install(): Promise<void>;
}

export const idleUpdates: PageUpdates = {
  status: 'idle',
  available: null,
  prompt: false,
  init: async () => {},
  offer: () => {},
  install: async () => {},
};
