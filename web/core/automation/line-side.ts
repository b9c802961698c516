// What a tab asks of its automation engine beyond input expansion.
import type { KeyItem } from './items';

/** An item named in a Lua error message: its kind and its label. */
export interface ItemLabel {
  kind: 'alias' | 'action' | 'timer' | 'key' | 'script';
  label: string;
}

export interface EngineLineSide {
  usesLua(): boolean;
  /** The live scripts, global scope first, then profile, then character. */
  scripts(): { id: string; code: string }[];
  /** The first live key binding of that combination in scope order. */
  key(combo: string): KeyItem | null;
  find(itemId: string): ItemLabel | null;
  /** Switches a folder in every scope that has it; true when a set's switched-off folders changed. */
  setFolder(name: string, on: boolean): boolean;
}
