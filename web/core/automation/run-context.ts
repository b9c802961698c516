// The budget of one input (a typed or routed line, a Lua key, one Lua reply): everything it causes
// (commands, alias expansions, Lua alias runs) is counted here, so a runaway stops only that input.

/** Commands one input may send, and pieces one expansion may produce. */
export const MAX_COMMANDS = 200;
/** Lua alias runs one input may make. */
export const LUA_ALIAS_RUNS = 50;
/**
 * Aliases one input may expand. Enough for every one of its commands to come through a chain of
 * ten aliases; without it, aliases that fan out and end in blank sends do exponential work unsent.
 */
export const ALIAS_EXPANSIONS = 2000;

export const EXPANDS_TOO_FAR_NOTICE = 'The aliases in that line expand too far, so it was stopped.';
export const TRUNCATED_NOTICE = `That made more than ${MAX_COMMANDS} commands, so the rest weren't sent. Check for an alias that repeats itself.`;

export interface RunContext {
  /** No user is typing this now (actions, timers, GMCP, Lua events and replies, routed lines not typed). */
  readonly unattended: boolean;
  /** Commands this input may still send. */
  budget: number;
  /** The commands sent so far, for the echo of a Lua key. */
  readonly sent: string[];
  /** The input made more commands (or alias expansions) than allowed. */
  truncated: boolean;
  /** Lua alias runs this input may still make. */
  luaRuns: number;
  /** Alias expansions this input may still make. */
  aliasExpansions: number;
  /** The message that stopped the input, or null. */
  stopped: string | null;
  /** The input came from another tab's route. */
  readonly routedIn: boolean;
}

export function newRunContext(unattended: boolean, routedIn = false): RunContext {
  return {
    unattended,
    budget: MAX_COMMANDS,
    sent: [],
    truncated: false,
    luaRuns: LUA_ALIAS_RUNS,
    aliasExpansions: ALIAS_EXPANSIONS,
    stopped: null,
    routedIn,
  };
}

/** Spends one command of the budget; when none is left the input is marked truncated instead. */
export function spendCommand(context: RunContext): boolean {
  if (context.budget <= 0) {
    context.truncated = true;
    return false;
  }
  context.budget -= 1;
  return true;
}

/** The system line to show once the input has run: why it stopped, or that it was cut; else null. */
export function inputNotice(context: RunContext): string | null {
  return context.stopped ?? (context.truncated ? TRUNCATED_NOTICE : null);
}
