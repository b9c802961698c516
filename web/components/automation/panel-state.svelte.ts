// The automation panel's state and operations: which set and kind it shows, the one item being
// edited and where it belongs, the discard question, the undo offer and the panel's message line.
import type { AutomationScope, AutomationSet } from '../../core/automation/items';
import { MAX_LIST_ITEMS } from '../../core/automation/items';
import { importAutomation, importMessage, NOT_AN_EXPORT_TEXT } from '../../core/automation/panel/automation-file';
import { checkItem, codeToCommands, type SlowCheck } from '../../core/automation/panel/item-checks';
import { isSlowPattern } from '../../core/automation/slow-pattern';
import { deletedText } from '../../core/automation/panel/item-texts';
import { kindInfo, listOf, newItem, type AnyItem, type AutomationKind, type ItemKind } from '../../core/automation/panel/kinds';
import { isVariableName, storeVariable, variableTooBig, VARIABLE_NAME_TEXT } from '../../core/automation/variables';
import type { ClientStore } from '../../core/store/client-store.svelte';
import type { PanelTab } from './panel-tab';

export const UNDO_MS = 8000;
export const GONE_TEXT = "The MUD or character this was opened for is gone, so it can't be saved.";
export const LIST_FULL_TEXT = `This list is full: it keeps at most ${MAX_LIST_ITEMS.toLocaleString('en')} items. Delete some first.`;
/** The form's field that takes the focus first. */
export const FIRST_FIELD = '[data-first-field]';
export const SWITCHED_TO_SEND_TEXT = 'Switched to Send: each line of the code became a command separated by ;.';

/** Where an edit belongs, taken when editing began. */
export interface EditOrigin {
  scope: AutomationScope;
  profileId: string | null;
  characterId: string | null;
  kind: ItemKind;
  name: string;
}

export interface UndoOffer {
  text: string;
  restore(): void;
}

export interface PanelTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realTimers: PanelTimers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

const plain = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

export class PanelState {
  kind = $state<AutomationKind>('aliases');
  #scope = $state<AutomationScope>('profile');
  edited = $state<AnyItem | null>(null);
  isNew = $state(false);
  snapshot = $state('');
  origin = $state.raw<EditOrigin | null>(null);
  discardQuestion = $state.raw<{ singular: string; then: () => void } | null>(null);
  undo = $state.raw<UndoOffer | null>(null);
  capturing = $state(false);
  message = $state('');
  newName = $state('');
  newValue = $state('');
  reference = $state(false);
  soundNames = $state.raw<string[]>([]);
  dragged = $state<string | null>(null);
  /** An edit has just begun: its form takes the focus once it is drawn. */
  focusForm = false;

  #undoTimer: unknown = null;

  constructor(
    readonly store: ClientStore<PanelTab>,
    private readonly timers: PanelTimers = realTimers,
    private readonly slow: SlowCheck = isSlowPattern,
  ) {}

  // ---- what is on show

  /** The chosen scope, falling back when the active tab cannot show it. */
  get scope(): AutomationScope {
    const active = this.store.active;
    let scope = this.#scope;
    if (scope === 'character' && !active?.characterId) scope = 'profile';
    if (scope === 'profile' && !active) scope = 'global';
    return scope;
  }

  /** Makes the fallback stick, as when the user had chosen it. */
  settleScope(): void {
    const scope = this.scope;
    if (scope !== this.#scope) this.#scope = scope;
  }

  setFor(scope: AutomationScope, profileId: string | null, characterId: string | null): AutomationSet | null {
    if (scope === 'global') return this.store.data.global;
    if (profileId === null) return null;
    const found = this.store.lookup(profileId, characterId);
    if (scope === 'profile') return found?.profile.automation ?? null;
    return characterId === null ? null : (found?.character?.automation ?? null);
  }

  /** The set on show, or null when its tab, MUD or character is not there. */
  get set(): AutomationSet | null {
    const active = this.store.active;
    return this.setFor(this.scope, active?.profileId ?? null, active?.characterId ?? null);
  }

  scopeName(scope: AutomationScope = this.scope): string {
    const active = this.store.active;
    if (scope === 'global') return 'every MUD';
    const found = active ? this.store.lookup(active.profileId, active.characterId) : null;
    if (scope === 'profile') return found?.profile.name || 'this MUD';
    return found?.character?.name || 'this character';
  }

  /** The labels of the scope switch's buttons, and whether each can be chosen. */
  get scopeButtons(): { scope: AutomationScope; label: string; disabled: boolean }[] {
    const active = this.store.active;
    const found = active ? this.store.lookup(active.profileId, active.characterId) : null;
    return [
      { scope: 'global', label: 'Every MUD', disabled: false },
      { scope: 'profile', label: found?.profile.name || 'This MUD', disabled: !active },
      { scope: 'character', label: found?.character?.name || 'Character', disabled: !active?.characterId },
    ];
  }

  get singular(): string {
    return kindInfo(this.origin?.kind ?? this.kind).singular;
  }

  get dirty(): boolean {
    return this.edited !== null && JSON.stringify(this.edited) !== this.snapshot;
  }

  /** The set on show is not the one the edit was opened for: the user switched scope or tab. */
  get movedAway(): boolean {
    const origin = this.origin;
    if (this.edited === null || origin === null) return false;
    const active = this.store.active;
    if (origin.scope !== this.scope) return true;
    if (origin.scope === 'global') return false;
    if (origin.profileId !== (active?.profileId ?? null)) return true;
    return origin.scope === 'character' && origin.characterId !== (active?.characterId ?? null);
  }

  /** The panel is wide while a script or a Lua item is edited. */
  get wide(): boolean {
    const item = this.edited;
    return item !== null && ('code' in item || ('lua' in item && item.lua));
  }

  // ---- unsaved changes

  /** Runs the action now when the edit is clean (ending it), else after the user discards. */
  guarded(then: () => void): void {
    if (this.dirty) {
      this.discardQuestion = { singular: this.singular, then };
      return;
    }
    this.endEdit();
    then();
  }

  keepEditing(): void {
    this.discardQuestion = null;
  }

  discard(): void {
    const question = this.discardQuestion;
    this.discardQuestion = null;
    this.endEdit();
    question?.then();
  }

  /** The close guard: true when the panel may close now. */
  mayClose = (): boolean => {
    if (!this.dirty) return true;
    this.discardQuestion = { singular: this.singular, then: () => (this.store.panelOpen = false) };
    return false;
  };

  chooseScope(scope: AutomationScope): void {
    if (scope === this.scope) return;
    this.guarded(() => {
      this.#scope = scope;
      this.message = '';
    });
  }

  chooseKind(kind: AutomationKind): void {
    if (kind === this.kind) return;
    this.guarded(() => {
      this.kind = kind;
      this.message = '';
    });
  }

  // ---- editing

  private begin(item: AnyItem, isNew: boolean): void {
    const active = this.store.active;
    this.edited = plain(item);
    this.isNew = isNew;
    this.snapshot = JSON.stringify(item);
    this.capturing = false;
    this.focusForm = true;
    this.origin = {
      scope: this.scope,
      profileId: active?.profileId ?? null,
      characterId: active?.characterId ?? null,
      kind: this.kind as ItemKind,
      name: this.scopeName(),
    };
    if (this.kind === 'actions') this.fetchSoundNames();
  }

  endEdit(): void {
    this.edited = null;
    this.isNew = false;
    this.snapshot = '';
    this.origin = null;
    this.capturing = false;
  }

  add(): void {
    if (this.kind === 'variables') return;
    const kind = this.kind;
    this.guarded(() => {
      const set = this.set;
      if (set && listOf(set, kind).length >= MAX_LIST_ITEMS) {
        this.message = LIST_FULL_TEXT;
        return;
      }
      this.begin(newItem(kind), true);
    });
  }

  edit(item: AnyItem): void {
    if (this.edited?.id === item.id && !this.isNew) return;
    this.guarded(() => this.begin(item, false));
  }

  cancel(): void {
    this.endEdit();
    this.message = '';
  }

  private fetchSoundNames(): void {
    const active = this.store.active;
    if (!active) return;
    void active.soundFiles().then(
      (names) => (this.soundNames = names),
      () => (this.soundNames = []),
    );
  }

  /** Send or Lua; leaving Lua with several lines turns them into commands. */
  setLua(lua: boolean): void {
    const item = this.edited;
    if (!item || !('lua' in item) || item.lua === lua) return;
    if (!lua && /\n/.test(item.send)) {
      item.send = codeToCommands(item.send);
      this.message = SWITCHED_TO_SEND_TEXT;
    }
    item.lua = lua;
  }

  async save(): Promise<void> {
    const edited = this.edited;
    const origin = this.origin;
    if (!edited || !origin) return;
    const set = this.setFor(origin.scope, origin.profileId, origin.characterId);
    if (!set) {
      this.message = GONE_TEXT;
      return;
    }
    const checked = checkItem(origin.kind, plain(edited), this.slow);
    if ('error' in checked) {
      this.message = checked.error;
      return;
    }
    const item = checked.item;
    const list = listOf(set, origin.kind) as AnyItem[];
    const index = list.findIndex((candidate) => candidate.id === item.id);
    if (index >= 0) list[index] = item;
    else if (list.length >= MAX_LIST_ITEMS) {
      this.message = LIST_FULL_TEXT;
      return;
    } else list.push(item);
    this.store.clearLuaError(item.id);
    this.endEdit();
    this.message = '';
    if (origin.kind === 'scripts') {
      this.store.scriptsChanged();
      return;
    }
    this.store.automationChanged();
    if ('lua' in item && item.lua && item.send.trim() !== '') await this.checkLua(item.id, item.send);
  }

  private async checkLua(id: string, code: string): Promise<void> {
    const tab = this.store.active;
    if (!tab) return;
    const found = await tab.checkLua(id, code);
    if (!found) return;
    this.store.luaError(id, found.line, found.message);
    const where = found.line !== null ? ` on line ${found.line}` : '';
    this.message = `Saved, but the Lua has an error${where}: ${found.message}`;
  }

  // ---- the list

  private changed(kind: ItemKind | 'variables' | 'folders'): void {
    if (kind === 'scripts') this.store.scriptsChanged();
    else this.store.automationChanged();
  }

  toggle(kind: ItemKind, item: AnyItem): void {
    item.enabled = !item.enabled;
    this.changed(kind);
  }

  /** Switches a folder in the shown set only. */
  toggleFolder(folder: string): void {
    const set = this.set;
    if (!set) return;
    const at = set.disabledFolders.indexOf(folder);
    if (at >= 0) set.disabledFolders.splice(at, 1);
    else set.disabledFolders.push(folder);
    this.changed(this.kind === 'scripts' ? 'scripts' : 'folders');
  }

  remove(kind: ItemKind, item: AnyItem): void {
    const set = this.set;
    if (!set) return;
    const list = listOf(set, kind) as AnyItem[];
    const index = list.findIndex((candidate) => candidate.id === item.id);
    if (index < 0) return;
    list.splice(index, 1);
    if (this.edited?.id === item.id) this.endEdit();
    this.store.clearLuaError(item.id);
    this.changed(kind);
    const restore = (): void => {
      this.clearUndo();
      if (list.some((candidate) => candidate.id === item.id)) return;
      list.splice(Math.min(index, list.length), 0, item);
      this.changed(kind);
    };
    this.clearUndo();
    this.undo = { text: deletedText(kindInfo(kind).singular, item), restore };
    this.#undoTimer = this.timers.setTimeout(() => this.clearUndo(), UNDO_MS);
  }

  private clearUndo(): void {
    if (this.#undoTimer !== null) this.timers.clearTimeout(this.#undoTimer);
    this.#undoTimer = null;
    this.undo = null;
  }

  /** Moves a script to another place in the shown list; true when it moved. */
  moveScript(id: string, to: number): boolean {
    const scripts = this.set?.scripts;
    if (!scripts) return false;
    const from = scripts.findIndex((script) => script.id === id);
    if (from < 0 || to < 0 || to >= scripts.length || to === from) return false;
    const [script] = scripts.splice(from, 1);
    scripts.splice(to, 0, script);
    return true;
  }

  // ---- variables

  addVariable(): void {
    const set = this.set;
    if (!set) return;
    const name = this.newName.trim();
    if (!isVariableName(name)) {
      this.message = VARIABLE_NAME_TEXT;
      return;
    }
    if (!this.storeVariable(set, name, this.newValue)) return;
    this.message = '';
    this.newName = '';
    this.newValue = '';
  }

  /** Stores a value within the set's limits; false, with the message, when it would not be kept. */
  storeVariable(set: AutomationSet, name: string, value: string): boolean {
    const tooBig = variableTooBig(set.variables, name, value);
    if (tooBig) {
      this.message = tooBig;
      return false;
    }
    storeVariable(set.variables, name, value);
    this.variablesChanged();
    return true;
  }

  deleteVariable(name: string): void {
    const set = this.set;
    if (!set || !Object.hasOwn(set.variables, name)) return;
    delete set.variables[name];
    this.variablesChanged();
  }

  /** Lua's copy of the variables is refreshed too, as when Lua itself sets one. */
  private variablesChanged(): void {
    this.store.automationChanged();
    this.store.varsChanged();
  }

  // ---- import

  importText(text: string): void {
    const set = this.set;
    if (!set) return;
    const outcome = importAutomation(set, text, undefined, this.slow);
    if (!outcome) {
      this.message = NOT_AN_EXPORT_TEXT;
      return;
    }
    if (outcome.hadScripts) this.store.scriptsChanged();
    else this.store.automationChanged();
    this.message = importMessage(outcome);
  }
}
