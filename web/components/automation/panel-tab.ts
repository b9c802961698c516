// What the automation panel needs of the active tab, beyond what the store knows of every tab.
import type { StoreTab } from '../../core/tab/store-tab';

export interface PanelTab extends StoreTab {
  soundFiles(): Promise<string[]>;
  checkLua(itemId: string, code: string): Promise<{ message: string; line: number | null } | null>;
}
