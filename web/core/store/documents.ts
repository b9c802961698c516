// Reading the two documents at start and writing them afterwards. A store document that could not
// be read, or that this page cannot use, stops every write for the run: the user's file is never
// replaced by the defaults.
import { isRecord } from '../values';
import { NOTHING_KEPT, type DocumentBackend, type KeptCopies } from './backends';
import { isReadableStoreDocument, normalizeStoreData, type HistoryData, type NormalizeOptions, type StoreData } from './store-data';

export class StoreDocuments {
  /** Set for the rest of the run when the store document could not be read or used. */
  savesBlocked = false;
  /** The store document was readable but from another version (or not a store document at all). */
  otherVersion = false;
  /** Where this run's loads kept a document they could not read. */
  kept: KeptCopies = { ...NOTHING_KEPT };

  constructor(
    private readonly backend: DocumentBackend,
    private readonly options: NormalizeOptions,
  ) {}

  async loadStoreData(): Promise<StoreData> {
    let document: unknown = null;
    try {
      document = await this.backend.loadStore();
    } catch (error) {
      console.error("Couldn't read saved profiles", error);
      this.savesBlocked = true;
    }
    if (document !== null && !isReadableStoreDocument(document)) {
      console.error('The saved profiles are from another version, so nothing will be saved in this run');
      this.savesBlocked = true;
      this.otherVersion = true;
      document = null;
    }
    let history: unknown = null;
    try {
      history = await this.backend.loadHistory();
    } catch (error) {
      console.error("Couldn't read the command history", error);
    }
    if (document !== null && isRecord(history)) document = { ...(document as object), history };
    // A document that could not be read loads as none; only then may a copy have been kept.
    if ((document === null && !this.savesBlocked) || history === null) {
      try {
        this.kept = await this.backend.keptCopies();
      } catch (error) {
        console.error("Couldn't learn where unreadable saved documents were kept", error);
      }
    }
    return normalizeStoreData(document, this.options);
  }

  /** Writes a shallow copy whose history is empty: the history has its own document. */
  async saveStoreData(data: StoreData): Promise<boolean> {
    if (this.savesBlocked) return false;
    try {
      await this.backend.saveStore({ ...data, history: {} });
      return true;
    } catch (error) {
      console.error("Couldn't save profiles", error);
      return false;
    }
  }

  async writeHistoryData(history: HistoryData): Promise<boolean> {
    if (this.savesBlocked) return false;
    try {
      await this.backend.saveHistory(history);
      return true;
    } catch (error) {
      console.error("Couldn't save the command history", error);
      return false;
    }
  }
}
