// Runs one input's expansion in order: commands go to the tab's send road, Lua aliases to the tab's
// Lua worker, and what a Lua alias asks for is applied one level deeper under the same budget.
import type { AliasItem } from './items';
import type { AutomationEngine } from './engine';
import { LUA_ALIAS_RUNS, type RunContext } from './run-context';

/** Input and Lua "expand" levels one input may nest. */
export const EXPAND_DEPTH = 10;

export const NESTED_TOO_DEEP = `expandAlias calls nested more than ${EXPAND_DEPTH} deep (an alias expanding itself?), so the rest of that input was stopped.`;
export const TOO_MANY_LUA_RUNS = `That input ran Lua aliases more than ${LUA_ALIAS_RUNS} times (an alias expanding itself?), so the rest was stopped.`;

/** The tab's Lua worker as far as aliases need it. */
export interface LuaAliasRunner<Op> {
  /** Lua is running; Lua aliases are skipped while it is not. */
  readonly alive: boolean;
  /** Runs the alias's code with its match groups and the whole input as the line; answers its ops. */
  runAlias(alias: AliasItem, matches: readonly string[], line: string): Promise<readonly Op[]>;
}

/** The tab's side of an input: its send road and the applying of Lua ops. */
export interface InputTarget<Op> {
  /** Sends one command, spending the context's budget. */
  send(command: string, context: RunContext): void;
  /** Applies a Lua alias's ops at the given depth; a Lua "expand" calls `InputRunner.run` one deeper. */
  applyOps(ops: readonly Op[], context: RunContext, depth: number): Promise<void>;
}

export class InputRunner<Op> {
  constructor(
    private readonly engine: AutomationEngine,
    private readonly lua: LuaAliasRunner<Op>,
    private readonly target: InputTarget<Op>,
  ) {}

  /** Expands the text and runs its pieces in order; the commands before a cut are sent. */
  async run(text: string, context: RunContext, depth: number, raw = false): Promise<void> {
    if (context.stopped !== null) return;
    if (depth > EXPAND_DEPTH) {
      context.stopped = NESTED_TOO_DEEP;
      return;
    }
    const { pieces, truncated } = this.engine.pieces(text, context, raw);
    for (const piece of pieces) {
      if (context.truncated || context.stopped !== null) break;
      if ('cmd' in piece) {
        this.target.send(piece.cmd, context);
        continue;
      }
      if (!this.lua.alive) continue;
      context.luaRuns -= 1;
      if (context.luaRuns < 0) {
        context.stopped = TOO_MANY_LUA_RUNS;
        break;
      }
      await this.target.applyOps(await this.runAlias(piece.alias, piece.matches, text), context, depth + 1);
    }
    if (truncated) context.truncated = true;
  }

  /** A failed run gives no ops. */
  private async runAlias(alias: AliasItem, matches: readonly string[], line: string): Promise<readonly Op[]> {
    try {
      return await this.lua.runAlias(alias, matches, line);
    } catch {
      return [];
    }
  }
}
