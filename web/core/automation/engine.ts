// Applies a tab's three automation sets. It sends nothing: it answers what the tab should send or
// run, reading the sets afresh on every use so that an edit in the panel applies at once.
import { fillTemplate, parseSpeedwalk, splitCommands, type VariableLookup } from './commands';
import type { ActionItem, AliasItem, AutomationSet, HighlightItem, KeyItem, ScriptItem, TimerItem } from './items';
import type { EngineLineSide, ItemLabel } from './line-side';
import { noEffects, overlapsTaken, WHOLE_LINE, type LineEffects } from './line-effects';
import { lineGrams, type LineGrams } from './line-grams';
import { matchPattern, matchRule, type PatternMatch, type SearchRunner } from './patterns';
import { EXPANDS_TOO_FAR_NOTICE, MAX_COMMANDS, type RunContext } from './run-context';
import type { Clock } from '../clock';
import { SLOW_RULE_MS } from './line-limits';
import { monotonic } from './slow-pattern';

/** What a tab's automation engine works with, asked on every use so that edits apply at once. */
export interface ScopeSets {
  global: AutomationSet;
  profile: AutomationSet;
  character: AutomationSet | null;
  separator: string;
}

/** Alias expansions nest at most this deep; a piece reached here is sent without alias lookup. */
export const ALIAS_DEPTH = 10;

export { SLOW_RULE_MS } from './line-limits';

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
/** The rules matched against every game line. */
type Rule = ActionItem | HighlightItem;
const ITEM_LISTS: readonly ItemList[] = ['aliases', 'actions', 'highlights', 'timers', 'keys', 'scripts'];

/** Enabled, and not in a folder switched off in its own set. */
function isLive(set: AutomationSet, item: { enabled: boolean; folder: string }): boolean {
  return item.enabled && (item.folder === '' || !set.disabledFolders.includes(item.folder));
}

const paints = (highlight: HighlightItem) => highlight.fg !== '' || highlight.bg !== '';

/** Whether any rule of the set is matched against game lines. Asked for every line: no callback is made for it. */
function matchesLines(set: AutomationSet): boolean {
  for (const highlight of set.highlights) if (paints(highlight) && isLive(set, highlight)) return true;
  for (const action of set.actions) if (isLive(set, action)) return true;
  return false;
}

/** The effects of a line no rule is matched against: most lines of a profile without rules. */
const UNTOUCHED: LineEffects = Object.freeze(noEffects(Object.freeze([]) as unknown as string[]));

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

export class AutomationEngine implements EngineLineSide {
  constructor(
    private readonly scopes: () => ScopeSets,
    private readonly clock: Pick<Clock, 'now'> = monotonic,
  ) {}

  /** The sets in lookup order: character (when the tab has one), profile, global. */
  sets(): AutomationSet[] {
    return setsOf(this.scopes());
  }

  /** Enabled items whose folder is not switched off in their own set. */
  live<K extends ItemList>(set: AutomationSet, list: K): AutomationSet[K] {
    const items: AutomationSet[ItemList] = set[list];
    return items.filter((item) => isLive(set, item)) as AutomationSet[K];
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

  /**
   * The effects of a finished game line, each rule timed as it is matched: one slower than
   * `SLOW_RULE_MS` is switched off, its match still counting for this line. A slow line is never
   * matched a second time just to time it.
   */
  onLine(text: string): LineEffects {
    const started = this.clock.now();
    const effects = this.lineEffects(text, true);
    const slowPass = effects.slow.length === 0 && this.clock.now() - started > SLOW_RULE_MS;
    return slowPass ? { ...effects, slowPass } : effects;
  }

  /** The effects of a line; when `timing`, each rule is timed and a slow one switched off and listed. */
  lineEffects(text: string, timing: boolean): LineEffects {
    const sets = this.sets();
    // Nothing is made for a line no rule can touch: in a flood that is every line, many thousand a second.
    if (!sets.some(matchesLines)) return UNTOUCHED;
    // Made for the first rule matched or slowed: with rules, most lines still match none of them.
    let made: LineEffects | null = null;
    const effects = () => (made ??= noEffects());
    let grams: LineGrams | undefined;
    const gramsOf = () => (grams ??= lineGrams(text));
    // Only the searches that run are timed: most rules are ruled out by the line's grams for free.
    let current: Rule | null = null;
    const timed: SearchRunner = (search) => {
      const started = this.clock.now();
      const found = search();
      if (this.clock.now() - started > SLOW_RULE_MS && current !== null) {
        current.enabled = false;
        effects().slow.push(current.pattern);
      }
      return found;
    };
    const match = (line: string, rule: Rule) => {
      current = rule;
      return matchRule(line, rule, gramsOf(), timing ? timed : undefined);
    };
    const lookup: VariableLookup = (name) => variableIn(sets, name);
    for (const set of sets) {
      for (const highlight of set.highlights) {
        if (!paints(highlight) || !isLive(set, highlight)) continue;
        const found = match(text, highlight);
        if (found === null) continue;
        const whole = highlight.wholeLine;
        effects().highlights.push({
          start: whole ? WHOLE_LINE : found.start,
          end: whole ? WHOLE_LINE : found.end,
          fg: highlight.fg,
          bg: highlight.bg,
        });
      }
      for (const action of set.actions) {
        if (!isLive(set, action)) continue;
        const found = match(text, action);
        if (found !== null) this.fire(effects(), action, found, lookup);
      }
    }
    // TypeScript does not follow the assignments made inside the closures.
    const done = made as LineEffects | null;
    if (done === null) return UNTOUCHED;
    done.highlights.reverse();
    done.substitutions.sort((a, b) => a.start - b.start);
    return done;
  }

  /** The first live key binding of that combination, sets in lookup order. */
  key(combo: string): KeyItem | null {
    for (const set of this.sets()) {
      const found = this.live(set, 'keys').find((item) => item.key === combo);
      if (found) return found;
    }
    return null;
  }

  /** The timers to run: live, at least a second apart, with something to send. */
  timers(): TimerItem[] {
    return this.sets().flatMap((set) => this.live(set, 'timers').filter((timer) => timer.seconds >= 1 && !isBlank(timer.send)));
  }

  /** Whether anything live needs the tab's Lua worker. */
  usesLua(): boolean {
    return this.sets().some(
      (set) =>
        this.live(set, 'scripts').length > 0 ||
        (['aliases', 'actions', 'keys', 'timers'] as const).some((list) => this.live(set, list).some((item) => item.lua)),
    );
  }

  /** The live scripts in load order: global first, then profile, then character. */
  scripts(): ScriptItem[] {
    return this.sets()
      .reverse()
      .flatMap((set) => this.live(set, 'scripts'));
  }

  /** Names an item, live or not, for a message; highlights are not named. */
  find(itemId: string): ItemLabel | null {
    for (const set of this.sets()) {
      const alias = set.aliases.find((item) => item.id === itemId);
      if (alias) return { kind: 'alias', label: alias.pattern };
      const action = set.actions.find((item) => item.id === itemId);
      if (action) return { kind: 'action', label: action.pattern };
      const timer = set.timers.find((item) => item.id === itemId);
      if (timer) return { kind: 'timer', label: `every ${timer.seconds}s` };
      const key = set.keys.find((item) => item.id === itemId);
      if (key) return { kind: 'key', label: key.key };
      const script = set.scripts.find((item) => item.id === itemId);
      if (script) return { kind: 'script', label: script.name };
    }
    return null;
  }

  /**
   * Switches a folder in every set that has an item in it. True only when a set's list of folders
   * switched off changed, so a script that switches a folder on every prompt causes no save.
   */
  setFolder(name: string, on: boolean): boolean {
    let changed = false;
    for (const set of this.sets()) {
      if (!ITEM_LISTS.some((list) => set[list].some((item) => item.folder === name))) continue;
      const at = set.disabledFolders.indexOf(name);
      if (on && at >= 0) set.disabledFolders.splice(at, 1);
      else if (!on && at < 0) set.disabledFolders.push(name);
      else continue;
      changed = true;
    }
    return changed;
  }

  /** Switches off the first action with that id, sets in lookup order. */
  disableAction(actionId: string): ActionItem | null {
    for (const set of this.sets()) {
      const action = set.actions.find((item) => item.id === actionId);
      if (action) {
        action.enabled = false;
        return action;
      }
    }
    return null;
  }

  /** Every effect of one matching action, in order: gag, sound, substitution, Lua or commands. */
  private fire(effects: LineEffects, action: ActionItem, found: PatternMatch, lookup: VariableLookup): void {
    if (action.gag) effects.gag = true;
    if (action.sound !== null && action.sound.file !== '') effects.sounds.push(action.sound);
    if (action.substitute !== '' && found.end > found.start && !overlapsTaken(effects.substitutions, found.start, found.end)) {
      effects.substitutions.push({ start: found.start, end: found.end, text: fillTemplate(action.substitute, found.groups, lookup) });
    }
    if (isBlank(action.send)) return;
    if (action.lua) effects.lua.push({ action, matches: found.groups });
    else {
      const commands = this.expandSend(action.send, found.groups);
      if (commands.length > 0) effects.sends.push({ actionId: action.id, commands });
    }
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
    if (state.context.aliasExpansions <= 0) {
      state.context.stopped ??= EXPANDS_TOO_FAR_NOTICE;
      return false;
    }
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
