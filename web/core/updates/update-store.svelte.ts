// The page's side of self-updating in the desktop app: whether this build updates itself, a check
// shortly after start and then every six hours, the download as soon as something newer is offered,
// and the install when the player says so. The host does the real work; this is the schedule and
// the state the header, the install question and Settings › About show.
import { rejectionText } from '../host';
import type { AppInfo, PageUpdates, UpdateOffer, UpdatePhase } from './page-updates';

export const FIRST_CHECK_MS = 15_000;
export const CHECK_EVERY_MS = 21_600_000;
/** Saving everything before the installer runs may take no longer than this. */
export const INSTALL_FLUSH_MS = 2000;

type Invoke = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

export interface UpdateStoreOptions {
  /** Outside the desktop app the store stays idle. */
  desktop: boolean;
  invoke: Invoke;
  /** Tabs that are not disconnected: installing them away asks first. */
  connectedCount: () => number;
  /** Saves every tab's Lua storage and log lines, then the documents. */
  flushAll: () => Promise<void>;
  /** The wait before the first check; tests shorten it. */
  firstCheckMs?: number;
}

export class UpdateStore implements PageUpdates {
  info = $state<AppInfo | null>(null);
  status = $state<UpdatePhase>('idle');
  available = $state<UpdateOffer | null>(null);
  error = $state('');
  prompt = $state(false);
  private started = false;
  /** The installer is running: the host answers once it has ended. */
  private installing = false;

  constructor(private readonly options: UpdateStoreOptions) {}

  async init(): Promise<void> {
    if (!this.options.desktop || this.started) return;
    this.started = true;
    try {
      this.info = await this.options.invoke<AppInfo>('app_info');
    } catch {
      return; // updates stay off for this run, without a message
    }
    if (!this.info?.updates) return;
    setTimeout(() => void this.check(), this.options.firstCheckMs ?? FIRST_CHECK_MS);
    setInterval(() => void this.check(), CHECK_EVERY_MS);
  }

  async check(): Promise<void> {
    // A check never overlaps another, and a downloaded update waits for the player.
    if (!this.info?.updates || this.status === 'checking' || this.status === 'downloading' || this.status === 'ready') return;
    this.status = 'checking';
    this.error = '';
    try {
      const offer = await this.options.invoke<UpdateOffer | null>('update_check');
      if (offer === null) {
        this.status = 'none';
        return;
      }
      this.available = offer;
      this.status = 'downloading';
      await this.options.invoke('update_download');
      this.status = 'ready';
    } catch (error) {
      this.fail(error);
    }
  }

  offer(): void {
    if (this.installing) return;
    if (this.options.connectedCount() > 0) this.prompt = true;
    else void this.install();
  }

  async install(): Promise<void> {
    this.prompt = false;
    if (this.installing) return;
    this.installing = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const limit = new Promise<void>((done) => (timer = setTimeout(done, INSTALL_FLUSH_MS)));
    await Promise.race([this.options.flushAll().catch(() => {}), limit]);
    clearTimeout(timer);
    try {
      // On success the host ends the application once the installer has finished.
      await this.options.invoke('update_install');
    } catch (error) {
      this.installing = false;
      this.fail(error);
    }
  }

  private fail(error: unknown): void {
    this.status = 'error';
    this.error = rejectionText(error);
  }
}
