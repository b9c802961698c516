// The roads a tab's commands take: a typed or routed line, its expansion through the engine, a
// command of an alias or script, the last gate before the connection, a bound key, and the ops a
// Lua reply asks for.
import { InputRunner, type LuaAliasRunner } from '../automation/input-runner';
import type { KeyItem } from '../automation/items';
import { inputNotice, newRunContext, spendCommand, type RunContext } from '../automation/run-context';
import { PASSWORD_COMMAND_PATTERN } from '../profiles/profiles';
import type { RoutedLineOptions } from '../store/tab';
import { isQuitCommand, parseRoute, planLine } from './input-rules';
import type { LuaBridgeApi, LuaOp } from '../lua/lua-bridge-api';
import type { Tab } from './tab.svelte';

/** Unattended commands one tab may send within UNATTENDED_WINDOW_MS; more are dropped. */
export const UNATTENDED_SEND_LIMIT = 30;
export const UNATTENDED_WINDOW_MS = 2000;
/** Least time between two "too fast" lines. */
export const FLOOD_WARNING_GAP_MS = 10_000;
/** Echo ops shown from one applied batch. */
export const ECHO_OP_LIMIT = 500;
export const VARIABLE_NAME_LIMIT = 64;
export const VARIABLE_VALUE_LIMIT = 65_536;
/** The other variables' names and values plus the new value, together. */
export const VARIABLES_TOTAL_LIMIT = 524_288;

export const TOO_FAST_TEXT = 'Scripts are sending too fast, so some commands were skipped.';
export const ACTIONS_TOO_FAST_TEXT = 'Actions are sending too fast, so some were skipped.';
export const TOO_MANY_ECHOES_TEXT = `A script printed more than ${ECHO_OP_LIMIT} lines at once, so the rest were skipped.`;

/** A typed line (no options) or a line routed in from another tab. */
export function sendLine(tab: Tab, text: string, fromLabel?: string, options?: RoutedLineOptions): void {
  const session = tab.session;
  if (session === null || session.status !== 'connected') return;
  const plan = planLine(text, tab.engine.separator(), {
    secret: tab.secret,
    hidden: tab.hidden,
    expectsPassword: tab.login.expectingPassword(),
    expectsName: tab.login.expectingName(),
  }, options);
  if (plan.kind === 'refused') {
    tab.system(plan.notice);
    return;
  }
  tab.output?.echo(plan.echo, fromLabel);
  if (plan.kind === 'raw') {
    tab.login.onUserLine(text, true);
    tab.updateSecret();
    tab.inputChain = tab.inputChain.then(() => {
      if (tab.session === session && session.status === 'connected') session.sendLine(text, true, true);
    });
    return;
  }
  tab.login.onUserLine(text, false);
  tab.updateSecret();
  if (plan.remember) remember(tab, text);
  else tab.historyPos = tab.history.length;
  const context = newRunContext(options?.unattended ?? false, options !== undefined);
  tab.inputChain = tab.inputChain.then(async () => {
    await runInput(tab, text, context, 0).catch(() => {});
    const notice = inputNotice(context);
    if (notice !== null) tab.system(notice);
  });
}

export function remember(tab: Tab, text: string): void {
  if (text !== '' && tab.history.at(-1) !== text) {
    tab.history.push(text);
    const over = tab.history.length - tab.store.historySize;
    if (over > 0) tab.history.splice(0, over);
    tab.store.historyChanged(tab, text);
  }
  tab.historyPos = tab.history.length;
}

function aliasRunner(tab: Tab): LuaAliasRunner<LuaOp> {
  return {
    get alive() {
      return tab.lua?.alive ?? false;
    },
    runAlias: (alias, matches, line) => (tab.lua ? tab.lua.run(alias.id, alias.send, matches, line) : Promise.resolve([])),
  };
}

/** Expands the text and runs its pieces in order under the context's budget. */
export function runInput(tab: Tab, text: string, context: RunContext, depth: number, raw = false): Promise<void> {
  const runner = new InputRunner<LuaOp>(tab.engine, aliasRunner(tab), {
    send: (command, within) => luaSend(tab, command, within),
    applyOps: (ops, within, deeper) => applyOps(tab, ops, within, deeper),
  });
  return runner.run(text, context, depth, raw);
}

/** One command of an alias or a script (or a GMCP text), under the budget and the unattended pacing. */
export function luaSend(tab: Tab, text: string, context: RunContext, gmcp = false): void {
  if (!spendCommand(context)) return;
  if (context.unattended && !paceUnattended(tab)) return;
  if (gmcp) {
    const session = tab.session;
    const gated = tab.secret || tab.hidden || (context.unattended && !tab.login.loggedIn());
    if (session?.status === 'connected' && !gated) session.sendGmcpRaw(text);
    return;
  }
  if (sendAutomated(tab, [text], context.unattended, context.routedIn)) context.sent.push(text);
}

/** Counts one unattended send; false (with a warning at most every 10 s) when the window is full. */
function paceUnattended(tab: Tab): boolean {
  return paceSends(tab, 1, tab.clock.now(), TOO_FAST_TEXT);
}

/**
 * Counts `count` unattended sends at `now`, all or none: false when they would overfill the
 * window, with the warning at most every 10 s (action and script sends share both).
 */
export function paceSends(tab: Tab, count: number, now: number, warning: string): boolean {
  tab.actionSends = tab.actionSends.filter((at) => now - at <= UNATTENDED_WINDOW_MS);
  if (tab.actionSends.length + count > UNATTENDED_SEND_LIMIT) {
    if (now - tab.warnedFlood > FLOOD_WARNING_GAP_MS) {
      tab.warnedFlood = now;
      tab.system(warning);
    }
    return false;
  }
  for (let i = 0; i < count; i++) tab.actionSends.push(now);
  return true;
}

/** The last gate before the connection; true when any command was sent or routed. */
export function sendAutomated(tab: Tab, commands: readonly string[], unattended = true, routedIn = false): boolean {
  const session = tab.session;
  if (session === null || session.status !== 'connected') return false;
  if (tab.secret || tab.hidden || tab.login.expectingPassword()) return false;
  if (unattended && !tab.login.loggedIn()) return false;
  const typing = tab.typingCommands;
  let sent = false;
  for (const command of commands) {
    const route = typing ? parseRoute(command) : null;
    if (route !== null) {
      const message = tab.store.route(tab, route.name, route.command, { attended: !unattended, routedIn });
      if (message !== null) tab.system(message);
      sent = true;
      continue;
    }
    if (isQuitCommand(command)) tab.noReconnect = true;
    if (session.sendLine(command, !unattended, PASSWORD_COMMAND_PATTERN.test(command))) sent = true;
  }
  return sent;
}

/** A bound key; true when a binding took it. Bound keys never enter the history. */
export function pressKey(tab: Tab, combo: string): boolean {
  const binding = tab.parts.engineSide(tab.engine).key(combo);
  if (binding === null) return false;
  if (binding.lua) {
    const bridge = tab.lua;
    if (bridge?.alive) void runLuaKey(tab, bridge, binding);
    return true;
  }
  const commands = tab.engine.expandSend(binding.send);
  if (sendAutomated(tab, commands, false)) tab.output?.echo(commands.join(';'));
  return true;
}

/** A Lua key runs under its own attended context; what it sent is echoed. A failure is ignored. */
async function runLuaKey(tab: Tab, bridge: LuaBridgeApi, binding: KeyItem): Promise<void> {
  const context = newRunContext(false);
  try {
    await applyOps(tab, await bridge.run(binding.id, binding.send), context, 0);
    if (context.sent.length > 0) tab.output?.echo(context.sent.join(';'));
  } catch {
    // The key's run only loses its own effects.
  }
}

/** Applies a Lua reply's ops in order, stopping before an op once the context is stopped. */
export async function applyOps(tab: Tab, ops: readonly LuaOp[], context: RunContext, depth: number): Promise<void> {
  let echoes = 0;
  let foldersChanged = false;
  let varsChanged = false;
  for (const op of ops) {
    if (context.stopped !== null) break;
    switch (op.op) {
      case 'send':
        luaSend(tab, op.text, context);
        break;
      case 'expand':
        await runInput(tab, op.text, context, depth + 1, context.unattended);
        break;
      case 'gmcp':
        luaSend(tab, op.text, context, true);
        break;
      case 'echo':
        echoes += 1;
        if (echoes <= ECHO_OP_LIMIT) tab.output?.script(op.segments);
        else if (echoes === ECHO_OP_LIMIT + 1) tab.output?.error(TOO_MANY_ECHOES_TEXT);
        break;
      case 'setVar':
        varsChanged = setVariable(tab, op.name, op.value) || varsChanged;
        break;
      case 'folder':
        foldersChanged = tab.parts.engineSide(tab.engine).setFolder(op.name, op.on) || foldersChanged;
        break;
      case 'sound':
        tab.luaSound(op);
        break;
      case 'error':
        luaError(tab, op);
        break;
    }
  }
  if (foldersChanged) tab.store.automationChanged();
  else if (varsChanged) tab.store.varsChanged();
}

/** Stores a variable set by Lua in the character's set, else the profile's; true when it changed. */
function setVariable(tab: Tab, name: string, value: string | null): boolean {
  const found = tab.store.lookup(tab.profileId, tab.characterId);
  const variables = (found?.character ?? found?.profile)?.automation.variables;
  if (!variables) return false;
  if (value === null) {
    if (!Object.hasOwn(variables, name)) return false;
    delete variables[name];
    return true;
  }
  let others = 0;
  for (const [key, text] of Object.entries(variables)) if (key !== name) others += key.length + text.length;
  if (name.length > VARIABLE_NAME_LIMIT || value.length > VARIABLE_VALUE_LIMIT || others + value.length > VARIABLES_TOTAL_LIMIT) {
    tab.output?.error(`The variable "${name.slice(0, 40)}" is too big to keep (a value can be up to 64 KB, all together 512 KB).`);
    return false;
  }
  if (variables[name] === value) return false;
  variables[name] = value;
  return true;
}

function luaError(tab: Tab, op: Extract<LuaOp, { op: 'error' }>): void {
  const item = op.chunk === null ? null : tab.parts.engineSide(tab.engine).find(op.chunk);
  const where = item !== null ? `${item.kind} "${item.label}"` : (op.chunk ?? 'a script');
  const line = op.line !== null ? `, line ${op.line}` : '';
  tab.output?.error(`Lua error in ${where}${line}: ${op.message}`);
  tab.store.luaError(op.chunk, op.line, op.message);
}
