// The decisions a tab makes about a line before it runs: whether it goes to the game untouched,
// how it is echoed, whether it is remembered; and how a "#name command" route reads.
import { splitCommands } from '../automation/commands';
import { PASSWORD_COMMAND_PATTERN } from '../profiles/profiles';
import type { RoutedLineOptions } from './store-tab';

/** The echo of a password command. */
export const MASKED_ECHO = '********';
export const BLANK_NAME_NOTICE = 'Type a character name first (an empty line here would disconnect you).';

/** What the tab knows when a line arrives. */
export interface LineGate {
  /** The input is a password field. */
  secret: boolean;
  /** The game has turned local echo off. */
  hidden: boolean;
  /** The login watcher expects a password, or a character name. */
  expectsPassword: boolean;
  expectsName: boolean;
}

export type LinePlan =
  /** Nothing is sent; the notice is shown. */
  | { kind: 'refused'; notice: string }
  /** The whole text goes out as one line: no splitting, aliases, history or limits. */
  | { kind: 'raw'; echo: string }
  /** The text is expanded through automation; `remember` says whether it enters the history. */
  | { kind: 'expand'; echo: string; remember: boolean };

/** What the echo of a password command keeps in sight: a MUSH login's command and name, "@password". */
const SHOWN_BEFORE_PASSWORD = /^\s*((?:connect|create)\s+(?:"[^"]*"|\S+)|@password)\s/i;

/** The echo of a line holding a password: the password, and all that may hold one, masked. */
export function maskedEcho(text: string): string {
  const shown = SHOWN_BEFORE_PASSWORD.exec(text);
  return shown === null ? MASKED_ECHO : `${shown[1]} ${MASKED_ECHO}`;
}

/** Any piece of the line holds a password. */
export function holdsPassword(text: string, separator: string): boolean {
  return splitCommands(text, separator).some((piece) => PASSWORD_COMMAND_PATTERN.test(piece));
}

/** How a typed line (no options) or a routed line is handled. */
export function planLine(text: string, separator: string, gate: LineGate, options?: RoutedLineOptions): LinePlan {
  if (gate.expectsName && text.trim() === '') return { kind: 'refused', notice: BLANK_NAME_NOTICE };
  const password = holdsPassword(text, separator);
  const raw = gate.secret || gate.hidden || gate.expectsPassword || (password && splitCommands(text, separator).length === 1);
  const echo = password ? maskedEcho(text) : raw ? '' : text;
  if (raw) return { kind: 'raw', echo };
  return { kind: 'expand', echo, remember: !password && (options?.remember ?? true) };
}

export interface Route {
  name: string;
  /** "" when none was given. */
  command: string;
}

const ROUTE = /^#(\S+)(?:\s+(.*))?$/s;

/** "#name command", or null when the text is no route. */
export function parseRoute(text: string): Route | null {
  const found = ROUTE.exec(text.trim());
  if (found === null) return null;
  return { name: found[1], command: (found[2] ?? '').trim() };
}

const QUIT = /^\s*quit\s*$/i;

/** A command that ends the session on purpose, so no reconnect follows. */
export function isQuitCommand(command: string): boolean {
  return QUIT.test(command);
}

export type TabMatch<T> = { tab: T } | { many: T[] } | { none: true };

/** Exact names win; only when none is equal do names that start with the query count. */
export function matchTabs<T>(query: string, tabs: readonly T[], namesOf: (tab: T) => readonly string[]): TabMatch<T> {
  const wanted = query.toLowerCase();
  const pick = (test: (name: string) => boolean): T[] => tabs.filter((tab) => namesOf(tab).some((name) => test(name.toLowerCase())));
  for (const found of [pick((name) => name === wanted), pick((name) => name.startsWith(wanted))]) {
    if (found.length === 1) return { tab: found[0] };
    if (found.length > 1) return { many: found };
  }
  return { none: true };
}
