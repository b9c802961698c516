import { describe, expect, it } from 'vitest';
import { AutomationEngine, type ScopeSets } from './engine';
import { InputRunner, NESTED_TOO_DEEP, TOO_MANY_LUA_RUNS, type LuaAliasRunner } from './input-runner';
import { emptyAutomationSet, type AliasItem } from './items';
import { LUA_ALIAS_RUNS, MAX_COMMANDS, TRUNCATED_NOTICE, inputNotice, newRunContext, spendCommand, type RunContext } from './run-context';

/** What a fake Lua alias asks for: commands to send, or text to expand one level deeper. */
type Op = { send: string } | { expand: string };

function alias(pattern: string, send: string, lua: boolean): AliasItem {
  return { id: pattern, enabled: true, folder: '', pattern, match: 'start', send, lua };
}

interface Run {
  sent: string[];
  runs: { alias: string; matches: readonly string[]; line: string }[];
  context: RunContext;
}

/** A tab's side as the Lua ops applier sees it: sends spend the budget, expands run one deeper. */
async function runInput(
  text: string,
  aliases: AliasItem[],
  lua: (code: string) => Op[] | Promise<Op[]>,
  alive = true,
  unattended = false,
): Promise<Run> {
  const scopes: ScopeSets = {
    global: { ...emptyAutomationSet(), aliases },
    profile: emptyAutomationSet(),
    character: null,
    separator: ';',
  };
  const run: Run = { sent: [], runs: [], context: newRunContext(unattended) };
  const worker: LuaAliasRunner<Op> = {
    alive,
    runAlias: async (item, matches, line) => {
      run.runs.push({ alias: item.id, matches, line });
      return lua(item.send);
    },
  };
  const send = (command: string, context: RunContext) => {
    if (spendCommand(context)) run.sent.push(command);
  };
  const runner: InputRunner<Op> = new InputRunner(new AutomationEngine(() => scopes), worker, {
    send,
    applyOps: async (ops, context, depth) => {
      for (const op of ops) {
        if (context.stopped !== null) return;
        if ('send' in op) send(op.send, context);
        else await runner.run(op.expand, context, depth + 1, context.unattended);
      }
    },
  });
  await runner.run(text, run.context, 0);
  return run;
}

const plain = (send: string) => alias('go', send, false);

describe('InputRunner', () => {
  it('runs commands and Lua aliases in order, the Lua alias with its groups and the whole input', async () => {
    const run = await runInput('look;cast fire;go', [alias('cast', 'x', true), plain('n;s')], () => [{ send: 'chant' }]);
    expect(run.sent).toEqual(['look', 'chant', 'n', 's']);
    expect(run.runs).toEqual([{ alias: 'cast', matches: ['cast'], line: 'look;cast fire;go' }]);
    expect(run.context.luaRuns).toBe(LUA_ALIAS_RUNS - 1);
    expect(inputNotice(run.context)).toBeNull();
  });

  it.each<[string, LuaAliasRunner<never>]>([
    ['no worker', { alive: false, runAlias: async () => [] }],
    ['a stopped worker', { alive: false, runAlias: () => Promise.reject(new Error('not asked')) }],
  ])('skips Lua aliases with %s, spending no run', async (_, worker) => {
    const scopes: ScopeSets = {
      global: { ...emptyAutomationSet(), aliases: [alias('cast', 'x', true)] },
      profile: emptyAutomationSet(),
      character: null,
      separator: ';',
    };
    const sent: string[] = [];
    const context = newRunContext(false);
    const runner = new InputRunner(new AutomationEngine(() => scopes), worker, {
      send: (command) => sent.push(command),
      applyOps: async () => {},
    });
    await runner.run('cast;look', context, 0);
    expect({ sent, luaRuns: context.luaRuns }).toEqual({ sent: ['look'], luaRuns: LUA_ALIAS_RUNS });
  });

  it('goes on after a failed Lua run, which gives no ops', async () => {
    const run = await runInput('cast;look', [alias('cast', 'x', true)], () => Promise.reject(new Error('worker died')));
    expect(run.sent).toEqual(['look']);
  });

  it(`stops an input that runs more than ${LUA_ALIAS_RUNS} Lua aliases side by side`, async () => {
    const run = await runInput(Array(60).fill('cast').concat('look').join(';'), [alias('cast', 'x', true)], () => [{ send: 'hit' }]);
    expect(run.runs).toHaveLength(LUA_ALIAS_RUNS);
    expect(run.sent).toEqual(Array(LUA_ALIAS_RUNS).fill('hit'));
    expect(inputNotice(run.context)).toBe(TOO_MANY_LUA_RUNS);
  });

  it('stops a Lua alias that expands its own trigger after six runs', async () => {
    const run = await runInput('cast', [alias('cast', 'x', true)], () => [{ expand: 'cast' }]);
    expect(run.runs).toHaveLength(6);
    expect(inputNotice(run.context)).toBe(NESTED_TOO_DEEP);
  });

  it.each<[string, string, AliasItem[], () => Op[]]>([
    ['typed commands', Array(250).fill('a').join(';'), [], () => []],
    ['an alias', 'go', [plain(Array(250).fill('a').join(';'))], () => []],
    ['Lua sends', 'cast', [alias('cast', 'x', true)], () => Array(250).fill({ send: 'a' })],
    [
      'Lua expands',
      'cast',
      [alias('cast', 'x', true)],
      () => [{ expand: Array(150).fill('a').join(';') }, { expand: Array(100).fill('a').join(';') }],
    ],
  ])(`cuts 250 commands from %s at ${MAX_COMMANDS}, then gives the notice`, async (_, text, aliases, lua) => {
    const run = await runInput(text, aliases, lua);
    expect(run.sent).toEqual(Array(MAX_COMMANDS).fill('a'));
    expect(inputNotice(run.context)).toBe(TRUNCATED_NOTICE);
  });

  it('expands Lua text raw in unattended runs, so its words add no commands', async () => {
    const run = await runInput('cast', [alias('cast', 'x', true)], () => [{ expand: 'say hi;drop all' }], true, true);
    expect(run.sent).toEqual(['say hi;drop all']);
  });
});
