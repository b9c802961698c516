// The roads a tab's commands take: a typed or routed line, its expansion through the engine, a
// command of an alias or script, the last gate before the connection, a bound key, and the ops a
// Lua reply asks for.
import type { AutomationEngine } from '../automation/engine';
import { InputRunner, type LuaAliasRunner } from '../automation/input-runner';
import type { KeyItem } from '../automation/items';
import type { EngineLineSide } from '../automation/line-side';
import { storeVariable, variableTooBig } from '../automation/variables';
import { inputNotice, newRunContext, spendCommand, type RunContext } from '../automation/run-context';
import type { Clock } from '../clock';
import type { MudConnection } from '../connection/mud-connection';
import type { LoginWatcherApi } from '../login/login-watcher-api';
import type { LuaBridgeApi, LuaOp } from '../lua/lua-bridge-api';
import { PASSWORD_COMMAND_PATTERN } from '../profiles/profiles';
import { isQuitCommand, parseRoute, planLine } from './input-rules';
import type { RouteOptions, RoutedLineOptions } from './store-tab';
import type { TabOutputView } from './tab-output';
import type { TabStore } from './tab-store';

/** Unattended commands one tab may send within UNATTENDED_WINDOW_MS; more are dropped. */
export const UNATTENDED_SEND_LIMIT = 30;
export const UNATTENDED_WINDOW_MS = 2000;
/** Least time between two "too fast" lines. */
export const FLOOD_WARNING_GAP_MS = 10_000;
/** Echo ops shown from one applied batch. */
export const ECHO_OP_LIMIT = 500;

export const TOO_FAST_TEXT = 'Scripts are sending too fast, so some commands were skipped.';
export const ACTIONS_TOO_FAST_TEXT = 'Actions are sending too fast, so some were skipped.';
export const TOO_MANY_ECHOES_TEXT = `A script printed more than ${ECHO_OP_LIMIT} lines at once, so the rest were skipped.`;

/** What the input flow needs of its tab. */
export interface InputHost {
  readonly profileId: string;
  readonly characterId: string | null;
  readonly store: Pick<TabStore, 'lookup' | 'automationChanged' | 'varsChanged' | 'luaError'>;
  readonly clock: Pick<Clock, 'now'>;
  readonly engine: AutomationEngine;
  readonly session: MudConnection | null;
  readonly login: LoginWatcherApi;
  readonly lua: LuaBridgeApi | null;
  readonly output: TabOutputView | null;
  readonly secret: boolean;
  readonly hidden: boolean;
  readonly typingCommands: boolean;
  historyPos: number;
  readonly history: readonly string[];
  lineSide(): EngineLineSide;
  updateSecret(): void;
  remember(text: string): void;
  route(name: string, command: string, options: RouteOptions): string | null;
  /** A quit command went out: the drop that follows is not reconnected. */
  quitSent(): void;
  luaSound(op: Extract<LuaOp, { op: 'sound' }>): void;
  system(text: string): void;
  /** All variables to a live worker. */
  pushVars(): void;
}

export class TabInput {
  /** Each typed, routed or raw line waits for the one before. */
  inputChain: Promise<void> = Promise.resolve();
  /** Times of recent unattended sends, shared with action sends. */
  actionSends: number[] = [];
  /** Time of the last "too fast" line. */
  warnedFlood = 0;

  constructor(private readonly tab: InputHost) {}

  /** A typed line (no options) or a line routed in from another tab. */
  sendLine(text: string, fromLabel?: string, options?: RoutedLineOptions): void {
    const tab = this.tab;
    const session = tab.session;
    if (session === null || session.status !== 'connected') return;
    const plan = planLine(
      text,
      tab.engine.separator(),
      {
        secret: tab.secret,
        hidden: tab.hidden,
        expectsPassword: tab.login.expectingPassword(),
        expectsName: tab.login.expectingName(),
      },
      options,
    );
    if (plan.kind === 'refused') {
      tab.system(plan.notice);
      return;
    }
    tab.output?.echo(plan.echo, fromLabel);
    if (plan.kind === 'raw') {
      // Never remembered, yet it ends any stepping through the history as a remembered line does.
      tab.historyPos = tab.history.length;
      tab.login.onUserLine(text, true);
      tab.updateSecret();
      this.inputChain = this.inputChain.then(() => {
        if (tab.session === session && session.status === 'connected') session.sendLine(text, true, true);
      });
      return;
    }
    tab.login.onUserLine(text, false);
    tab.updateSecret();
    if (plan.remember) tab.remember(text);
    else tab.historyPos = tab.history.length;
    const context = newRunContext(options?.unattended ?? false, options !== undefined);
    this.inputChain = this.inputChain.then(async () => {
      await this.runInput(text, context, 0).catch(() => {});
      const notice = inputNotice(context);
      if (notice !== null) tab.system(notice);
    });
  }

  /** Expands the text and runs its pieces in order under the context's budget. */
  runInput(text: string, context: RunContext, depth: number, raw = false): Promise<void> {
    const runner = new InputRunner<LuaOp>(this.tab.engine, this.aliasRunner(), {
      send: (command, within) => this.luaSend(command, within),
      applyOps: (ops, within, deeper) => this.applyOps(ops, within, deeper),
    });
    return runner.run(text, context, depth, raw);
  }

  private aliasRunner(): LuaAliasRunner<LuaOp> {
    const tab = this.tab;
    return {
      get alive() {
        return tab.lua?.alive ?? false;
      },
      runAlias: (alias, matches, line) => (tab.lua ? tab.lua.run(alias.id, alias.send, matches, line) : Promise.resolve([])),
    };
  }

  /** One command of an alias or a script (or a GMCP text), under the budget and the unattended pacing. */
  luaSend(text: string, context: RunContext, gmcp = false): void {
    const tab = this.tab;
    if (!spendCommand(context)) return;
    if (context.unattended && !this.paceUnattended()) return;
    if (gmcp) {
      const session = tab.session;
      const gated = tab.secret || tab.hidden || (context.unattended && !tab.login.loggedIn());
      if (session?.status === 'connected' && !gated) session.sendGmcpRaw(text);
      return;
    }
    if (this.sendAutomated([text], context.unattended, context.routedIn)) context.sent.push(text);
  }

  /** Counts one unattended send; false (with a warning at most every 10 s) when the window is full. */
  private paceUnattended(): boolean {
    return this.paceSends(1, this.tab.clock.now(), TOO_FAST_TEXT);
  }

  /**
   * Counts `count` unattended sends at `now`, all or none: false when they would overfill the
   * window, with the warning at most every 10 s (action and script sends share both).
   */
  paceSends(count: number, now: number, warning: string): boolean {
    this.actionSends = this.actionSends.filter((at) => now - at <= UNATTENDED_WINDOW_MS);
    if (this.actionSends.length + count > UNATTENDED_SEND_LIMIT) {
      if (now - this.warnedFlood > FLOOD_WARNING_GAP_MS) {
        this.warnedFlood = now;
        this.tab.system(warning);
      }
      return false;
    }
    for (let i = 0; i < count; i++) this.actionSends.push(now);
    return true;
  }

  /** The last gate before the connection; true when any command was sent or routed. */
  sendAutomated(commands: readonly string[], unattended = true, routedIn = false): boolean {
    const tab = this.tab;
    const session = tab.session;
    if (session === null || session.status !== 'connected') return false;
    if (tab.secret || tab.hidden || tab.login.expectingPassword()) return false;
    if (unattended && !tab.login.loggedIn()) return false;
    const typing = tab.typingCommands;
    let sent = false;
    for (const command of commands) {
      const route = typing ? parseRoute(command) : null;
      if (route !== null) {
        const message = tab.route(route.name, route.command, { attended: !unattended, routedIn });
        if (message !== null) tab.system(message);
        sent = true;
        continue;
      }
      if (isQuitCommand(command)) tab.quitSent();
      if (session.sendLine(command, !unattended, PASSWORD_COMMAND_PATTERN.test(command))) sent = true;
    }
    return sent;
  }

  /** A bound key; true when a binding took it. Bound keys never enter the history. */
  pressKey(combo: string): boolean {
    const tab = this.tab;
    const binding = tab.lineSide().key(combo);
    if (binding === null) return false;
    if (binding.lua) {
      const bridge = tab.lua;
      if (bridge?.alive) void this.runLuaKey(bridge, binding);
      return true;
    }
    const commands = tab.engine.expandSend(binding.send);
    if (this.sendAutomated(commands, false)) tab.output?.echo(commands.join(';'));
    return true;
  }

  /** A Lua key runs under its own attended context; what it sent is echoed. A failure is ignored. */
  private async runLuaKey(bridge: LuaBridgeApi, binding: KeyItem): Promise<void> {
    const context = newRunContext(false);
    try {
      await this.applyOps(await bridge.run(binding.id, binding.send), context, 0);
      if (context.sent.length > 0) this.tab.output?.echo(context.sent.join(';'));
    } catch {
      // The key's run only loses its own effects.
    }
  }

  /** Applies a Lua reply's ops in order, stopping before an op once the context is stopped. */
  async applyOps(ops: readonly LuaOp[], context: RunContext, depth: number): Promise<void> {
    const tab = this.tab;
    let echoes = 0;
    let foldersChanged = false;
    let varsChanged = false;
    let varsRefused = false;
    for (const op of ops) {
      if (context.stopped !== null) break;
      switch (op.op) {
        case 'send':
          this.luaSend(op.text, context);
          break;
        case 'expand':
          await this.runInput(op.text, context, depth + 1, context.unattended);
          break;
        case 'gmcp':
          this.luaSend(op.text, context, true);
          break;
        case 'echo':
          echoes += 1;
          if (echoes <= ECHO_OP_LIMIT) tab.output?.script(op.segments);
          else if (echoes === ECHO_OP_LIMIT + 1) tab.output?.error(TOO_MANY_ECHOES_TEXT);
          break;
        case 'setVar': {
          const stored = this.setVariable(op.name, op.value);
          varsChanged = stored === true || varsChanged;
          varsRefused = stored === 'refused' || varsRefused;
          break;
        }
        case 'folder':
          foldersChanged = tab.lineSide().setFolder(op.name, op.on) || foldersChanged;
          break;
        case 'sound':
          tab.luaSound(op);
          break;
        case 'error':
          this.luaError(op);
          break;
      }
    }
    if (foldersChanged) tab.store.automationChanged();
    else if (varsChanged) tab.store.varsChanged();
    // The worker kept what Lua wrote: it takes the tab's variables again, as the tab kept them.
    else if (varsRefused) tab.pushVars();
  }

  /** Stores a variable set by Lua in the character's set, else the profile's; true when it changed. */
  private setVariable(name: string, value: string | null): boolean | 'refused' {
    const tab = this.tab;
    const found = tab.store.lookup(tab.profileId, tab.characterId);
    const variables = (found?.character ?? found?.profile)?.automation.variables;
    if (!variables) return false;
    if (value === null) {
      if (!Object.hasOwn(variables, name)) return false;
      delete variables[name];
      return true;
    }
    const tooBig = variableTooBig(variables, name, value);
    if (tooBig) {
      tab.output?.error(tooBig);
      return 'refused';
    }
    if (Object.hasOwn(variables, name) && variables[name] === value) return false;
    storeVariable(variables, name, value);
    return true;
  }

  private luaError(op: Extract<LuaOp, { op: 'error' }>): void {
    const tab = this.tab;
    const item = op.chunk === null ? null : tab.lineSide().find(op.chunk);
    const where = item !== null ? `${item.kind} "${item.label}"` : (op.chunk ?? 'a script');
    const line = op.line !== null ? `, line ${op.line}` : '';
    tab.output?.error(`Lua error in ${where}${line}: ${op.message}`);
    tab.store.luaError(op.chunk, op.line, op.message);
  }
}
