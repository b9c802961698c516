// The store's other host calls: the start-up log tidy and the saved-password wrappers. The web
// client has no host (`invoke` null): no logs and no saved passwords.
import type { Invoke } from './backends';

export class HostServices {
  constructor(private readonly invoke: Invoke | null) {}

  get canSavePasswords(): boolean {
    return this.invoke !== null;
  }

  /** Removes log files older than `days`; 0 keeps them all. The count removed is not used. */
  async pruneLogs(days: number): Promise<void> {
    if (!this.invoke || days === 0) return;
    try {
      await this.invoke('logs_prune', { days });
    } catch (error) {
      console.error("Couldn't tidy the logs", error);
    }
  }

  /** The stored password, or null when none is stored, the read fails or passwords can't be saved. */
  async readSavedPassword(account: string): Promise<string | null> {
    if (!this.invoke) return null;
    try {
      const password = await this.invoke('secret_get', { account });
      return typeof password === 'string' ? password : null;
    } catch (error) {
      console.error("Couldn't read a saved password", error);
      return null;
    }
  }

  /** A failure reaches the caller, which tells the user. */
  async savePassword(account: string, password: string): Promise<void> {
    if (!this.invoke) return;
    await this.invoke('secret_set', { account, password });
  }

  async deleteSavedPassword(account: string): Promise<void> {
    if (!this.invoke) return;
    try {
      await this.invoke('secret_delete', { account });
    } catch (error) {
      console.error("Couldn't delete a saved password", error);
    }
  }
}
