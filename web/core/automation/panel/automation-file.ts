// A scope's automation as a file: the export's text and name, and an import merged into a set.
import { newId } from '../../id';
import { isRecord } from '../../values';
import { MAX_LIST_ITEMS, type AutomationSet } from '../items';
import { normalizeAutomation } from '../normalize';
import { isSlowPattern } from '../slow-pattern';
import { storeVariable, variableTooBig } from '../variables';
import { CHECK_TEXTS, type SlowCheck } from './item-checks';
import { ITEM_KINDS, listOf } from './kinds';

export const EXPORT_MARKER = 1;
export const EXPORT_TYPE = 'application/json';
export const NOT_AN_EXPORT_TEXT = "That file isn't a Quillmere automation export.";

export interface AutomationExport {
  quillmere: typeof EXPORT_MARKER;
  automation: AutomationSet;
}

export function exportText(set: AutomationSet): string {
  const file: AutomationExport = { quillmere: EXPORT_MARKER, automation: set };
  return JSON.stringify(file, null, 2);
}

/** "quillmere-" and the scope's name with every run of other than A-Z, a-z, 0-9 made "-", lower-cased. */
export function exportFileName(scopeName: string): string {
  return `quillmere-${scopeName.replace(/[^A-Za-z0-9]+/g, '-').toLowerCase()}.json`;
}

export interface ImportOutcome {
  /** Items that came in switched off. */
  switchedOff: number;
  hadScripts: boolean;
  /** Items of the file, and those of them that fit into the lists. */
  offered: number;
  taken: number;
  /** Items left out, not offered, as their pattern would be too slow to check on every line. */
  slow: number;
}

/**
 * Merges an export (or a bare set) into the set; null, and nothing changed, when it is not JSON.
 * A rule whose pattern the panel would refuse as too slow is left out, as the panel would.
 */
export function importAutomation(
  set: AutomationSet,
  text: string,
  makeId: () => string = newId,
  slow: SlowCheck = isSlowPattern,
): ImportOutcome | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  // Uncut, so that every item of the file is counted, also those past what the lists can take.
  const incoming = normalizeAutomation(isRecord(value) && Object.hasOwn(value, 'automation') ? value.automation : value, makeId, Infinity);
  const outcome: ImportOutcome = { switchedOff: 0, hadScripts: incoming.scripts.length > 0, offered: 0, taken: 0, slow: 0 };
  for (const kind of ITEM_KINDS) {
    const list = listOf(set, kind);
    for (const item of listOf(incoming, kind)) {
      // Past the limit a list is cut when the document is next loaded: import only what stays.
      if (list.length >= MAX_LIST_ITEMS) {
        outcome.offered += 1;
        continue;
      }
      // Timed only for the items that fit, as probing costs a few milliseconds a pattern.
      if ('pattern' in item && slow(item.pattern, item.match)) {
        outcome.slow += 1;
        continue;
      }
      outcome.offered += 1;
      outcome.taken += 1;
      if (item.enabled) outcome.switchedOff += 1;
      list.push({ ...item, id: makeId(), enabled: false });
    }
  }
  for (const [name, value] of Object.entries(incoming.variables)) {
    // A variable past the set's limits would be dropped at the next load: leave it out now.
    if (!Object.hasOwn(set.variables, name) && !variableTooBig(set.variables, name, value)) storeVariable(set.variables, name, value);
  }
  return outcome;
}

/** The panel's line after an import; "" when there is nothing to say. */
export function importMessage(outcome: ImportOutcome): string {
  const parts: string[] = [];
  if (outcome.taken < outcome.offered) {
    parts.push(
      `Only ${outcome.taken} of ${outcome.offered} items fit (${MAX_LIST_ITEMS.toLocaleString('en')} per list), so the rest weren't imported.`,
    );
  }
  if (outcome.slow > 0) parts.push(`${outcome.slow} item${outcome.slow > 1 ? 's were' : ' was'} left out: ${CHECK_TEXTS.slow}`);
  const n = outcome.switchedOff;
  if (n > 0)
    parts.push(
      `Imported. ${n} item${n > 1 ? 's' : ''} came in switched off: check ${n > 1 ? 'each one' : 'it'}, then switch on what you trust.`,
    );
  return parts.join(' ');
}
