// Applies a tab's three automation sets. It sends nothing: it answers what the tab should send or
// run, reading the sets afresh on every use so that an edit in the panel applies at once.
import { fillTemplate, parseSpeedwalk, splitCommands, type VariableLookup } from './commands';
import type { AliasItem, AutomationSet } from './items';
import { matchPattern } from './patterns';
import { MAX_COMMANDS, type RunContext } from './run-context';

/** What a tab's automation engine works with, asked on every use so that edits apply at once. */
export interface ScopeSets {
  global: AutomationSet;
  profile: AutomationSet;
  character: AutomationSet | null;
  separator: string;
}

/** Alias expansions nest at most this deep; a piece reached here is sent without alias lookup. */
export const ALIAS_DEPTH = 10;

/** One element of an expanded input: a command to send, or a Lua alias to run. */
export type InputPiece = { cmd: string } | { alias: AliasItem; matches: string[] };

export interface Expansion {
  pieces: InputPiece[];
  /** The expansion was cut at a limit; the pieces before the cut are kept. */
  truncated: boolean;
}

export interface AliasHit {
  alias: AliasItem;
  groups: string[];
}

type ItemList = 'aliases' | 'actions' | 'highlights' | 'timers' | 'keys' | 'scripts';

function isBlank(text: string): boolean {
  return text.trim() === '';
}

/** Variables by own member only, so a name such as "constructor" never reads the prototype. */
function variableIn(sets: readonly AutomationSet[], name: string): string | undefined {
  for (const set of sets) if (Object.hasOwn(set.variables, name)) return set.variables[name];
  return undefined;
}

/** Adds commands one by one; false, with nothing more added, once the output is full. */
function push(output: InputPiece[], commands: readonly string[]): boolean {
  for (const cmd of commands) {
    if (output.length >= MAX_COMMANDS) return false;
    output.push({ cmd });
  }
  return true;
}

/** The state of one `pieces` call: the sets read once, the output and the input's budget. */
interface Expanding {
  sets: readonly AutomationSet[];
  separator: string;
  lookup: VariableLookup;
  output: InputPiece[];
  context: RunContext;
}

export class AutomationEngine {
  constructor(private readonly scopes: () => ScopeSets) {}

  /** The sets in lookup order: character (when the tab has one), profile, global. */
  sets(): AutomationSet[] {
    return setsOf(this.scopes());
  }

  /** Enabled items whose folder is not switched off in their own set. */
  live<K extends ItemList>(set: AutomationSet, list: K): AutomationSet[K] {
    const items: AutomationSet[ItemList] = set[list];
    return items.filter((item) => item.enabled && (item.folder === '' || !set.disabledFolders.includes(item.folder))) as AutomationSet[K];
  }

  /** The variable of the first set in lookup order that has it (an empty value counts). */
  variable(name: string): string | undefined {
    return variableIn(this.sets(), name);
  }

  /** Global variables, overridden by the profile's, overridden by the character's. */
  allVariables(): Record<string, string> {
    return Object.fromEntries(
      this.sets()
        .reverse()
        .flatMap((set) => Object.entries(set.variables)),
    );
  }

  separator(): string {
    return this.scopes().separator;
  }

  findAlias(text: string): AliasHit | null {
    return this.aliasIn(this.sets(), text);
  }

  /** Whether an alias catches the first command of the text. */
  aliasCatches(text: string): boolean {
    const scopes = this.scopes();
    return this.aliasIn(setsOf(scopes), splitCommands(text, scopes.separator)[0]) !== null;
  }

  /**
   * Expands an input into commands and Lua alias runs. Raw input (Lua "expand" in unattended
   * runs) is one command: no separator split and no speedwalk, so others' words add no commands.
   * Every alias expansion is spent from the context, which the whole input shares.
   */
  pieces(text: string, context: RunContext, raw = false): Expansion {
    const scopes = this.scopes();
    const sets = setsOf(scopes);
    const state: Expanding = {
      sets,
      separator: scopes.separator,
      lookup: (name) => variableIn(sets, name),
      output: [],
      context,
    };
    let parts = raw ? [text] : splitCommands(text, scopes.separator);
    if (parts.length > 1) parts = parts.filter((part) => !isBlank(part));
    const depth = raw ? 1 : 0;
    for (const part of parts) {
      if (!this.command(state, part, depth)) return { pieces: state.output, truncated: true };
    }
    return { pieces: state.output, truncated: false };
  }

  /** The commands of a send text, without alias lookup: for action sends, keys and timers. */
  expandSend(send: string | null | undefined, groups: readonly string[] = []): string[] {
    const scopes = this.scopes();
    const sets = setsOf(scopes);
    const lookup: VariableLookup = (name) => variableIn(sets, name);
    const commands: string[] = [];
    for (const part of splitCommands(send ?? '', scopes.separator)) {
      if (isBlank(part)) continue;
      for (const cmd of parseSpeedwalk(part) ?? [fillTemplate(part, groups, lookup)]) {
        if (commands.length >= MAX_COMMANDS) return commands;
        commands.push(cmd);
      }
    }
    return commands;
  }

  private aliasIn(sets: readonly AutomationSet[], text: string): AliasHit | null {
    const trimmed = text.trim();
    for (const set of sets) {
      for (const alias of this.live(set, 'aliases')) {
        const found = matchPattern(trimmed, alias.pattern, alias.match);
        if (found !== null) return { alias, groups: found.groups };
      }
    }
    return null;
  }

  /** Expands one piece into the output; false when a limit cut the expansion. */
  private command(state: Expanding, piece: string, depth: number): boolean {
    if (depth === 0) {
      const walk = parseSpeedwalk(piece);
      if (walk !== null) return push(state.output, walk);
    }
    const hit = depth < ALIAS_DEPTH ? this.aliasIn(state.sets, piece) : null;
    if (hit === null) return push(state.output, [piece]);
    if (state.context.aliasExpansions <= 0) return false;
    state.context.aliasExpansions -= 1;
    if (hit.alias.lua) {
      if (state.output.length >= MAX_COMMANDS) return false;
      state.output.push({ alias: hit.alias, matches: hit.groups });
      return true;
    }
    for (const part of splitCommands(hit.alias.send, state.separator)) {
      if (isBlank(part)) continue;
      const walk = parseSpeedwalk(part);
      const expanded =
        walk !== null ? push(state.output, walk) : this.command(state, fillTemplate(part, hit.groups, state.lookup), depth + 1);
      if (!expanded) return false;
    }
    return true;
  }
}

function setsOf(scopes: ScopeSets): AutomationSet[] {
  return scopes.character === null ? [scopes.profile, scopes.global] : [scopes.character, scopes.profile, scopes.global];
}
