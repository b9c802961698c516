import { describe, expect, it } from 'vitest';
import { LuaFactory } from 'wasmoon';
import type { LuaReply, LuaRequestBody } from '../../core/lua/protocol';
import { LUA_API_CASES } from '../../../tests/fixtures/lua-api-cases';
import { LUA_CASES } from '../../../tests/fixtures/lua-cases';
import { LuaHost } from './lua-host';
import { LuaServer } from './lua-server';
import { LuaState } from './lua-state';

const factory = new LuaFactory();
const NO_STORAGE = { character: null, mud: '', global: '' };

/** Timers kept for the test to fire by hand. */
class HeldTimers {
  set = new Map<number, number>();
  cleared: number[] = [];
  setTimer(id: number, ms: number) {
    this.set.set(id, ms);
  }
}

function newHost(timers = new HeldTimers()) {
  const host = new LuaHost(() => LuaState.create(factory), {
    set: (id, ms) => timers.setTimer(id, ms),
    clear: (id) => timers.cleared.push(id),
  });
  return { host, timers };
}

/** Sends the requests through the worker's message loop and answers every reply. */
async function play(requests: LuaRequestBody[], host = newHost().host): Promise<LuaReply[]> {
  const replies: LuaReply[] = [];
  const server = new LuaServer(host, (reply) => replies.push(reply));
  requests.forEach((req, i) => server.receive({ id: i + 1, req }));
  while (replies.length < requests.length) await new Promise((done) => setTimeout(done, 5));
  return replies;
}

describe('the Lua worker host', () => {
  it.each(LUA_CASES.map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    const replies = await play([{ type: 'start', scripts: c.scripts, storage: NO_STORAGE, vars: {} }, ...(c.requests ?? [])]);
    expect(replies.flatMap((reply) => reply.ops ?? [])).toEqual(c.ops);
  });

  it.each(LUA_API_CASES.map((c) => [c.name, c] as const))('script API: %s', async (_name, c) => {
    const replies = await play([{ type: 'start', scripts: c.scripts, storage: NO_STORAGE, vars: {} }, ...(c.requests ?? [])]);
    expect(replies.flatMap((reply) => reply.ops ?? [])).toEqual(c.ops);
    expect(replies.flatMap((reply) => (reply.line ? [reply.line] : []))).toEqual(c.lines ?? []);
  });

  it('answers in order, each reply with its id and whether player code ran', async () => {
    const replies = await play([
      { type: 'start', scripts: [], storage: NO_STORAGE, vars: {} },
      { type: 'check', chunk: 'c', code: 'x(' },
      { type: 'run', chunk: 'r', code: 'send(1)' },
      { type: 'vars', vars: {} },
    ]);
    expect(replies.map((reply) => [reply.id, reply.ran])).toEqual([
      [1, false],
      [2, false],
      [3, true],
      [4, false],
    ]);
    expect(replies[1].check).toEqual({ message: 'unexpected symbol near <eof>', line: 1 });
  });

  it('answers requests before the start as having nothing to do', async () => {
    const [run, actions, serialize, replace, check] = await play([
      { type: 'run', chunk: 'r', code: 'send(1)' },
      { type: 'actions', line: 'l', text: 'l', actions: [] },
      { type: 'serialize', hasCharacter: true },
      { type: 'replaceStorage', name: 'storage', expected: null, literal: '{}' },
      { type: 'check', chunk: 'c', code: 'x(' },
    ]);
    expect(run).toEqual({ id: 1, ops: [], ran: false });
    expect(actions.line).toEqual({ gag: false, edits: [] });
    expect(serialize.storage).toEqual({ character: null, mud: null, global: null });
    expect(replace.replaced).toBe(false);
    expect(check.check).toBe(null);
  });

  it('keeps tempTimers in the timer service and runs them as "a tempTimer"', async () => {
    const { host, timers } = newHost();
    await play(
      [
        {
          type: 'start',
          scripts: [
            {
              id: 't',
              code: 'a = tempTimer(0, function() send("fired") error("late") end) tempTimer(1e6, "x = 1") local k = tempTimer(2, function() end) send(tostring(killTimer(k)) .. tostring(killTimer(k)) .. tostring(tempTimer(1, 42)))',
            },
          ],
          storage: NO_STORAGE,
          vars: {},
        },
      ],
      host,
    );
    expect([...timers.set]).toEqual([
      [1, 10],
      [2, 86_400_000],
      [3, 2000],
    ]);
    expect(timers.cleared).toEqual([3]);
    host.take();
    host.fireTimer(1);
    host.fireTimer(1);
    expect(host.take()).toEqual([
      { op: 'send', text: 'fired' },
      { op: 'error', message: 'late', chunk: 't', line: 1 },
    ]);
  });
});

const ok = (text: string) => ({ ok: text });
const INC = 'storage.n = (storage.n or 0) + 1';

/** A host whose clock stands still: writing the tables takes no time. */
const stillHost = () =>
  new LuaHost(
    () => LuaState.create(factory),
    { set() {}, clear() {} },
    () => 0,
  );

/** Sends each request once the one before it is answered, as a player types. */
async function playInTurn(requests: LuaRequestBody[], host: LuaHost): Promise<LuaReply[]> {
  const replies: LuaReply[] = [];
  const server = new LuaServer(host, (reply) => replies.push(reply));
  for (const [i, req] of requests.entries()) {
    server.receive({ id: i + 1, req });
    while (replies.length <= i) await new Promise((done) => setTimeout(done, 5));
  }
  return replies;
}

describe('the storage texts handed over after each message', () => {
  it('carry the tables that player code changed, and only when it did', async () => {
    const host = stillHost();
    const run = (code: string): LuaRequestBody => ({ type: 'run', chunk: 'r', code });
    const replies = await playInTurn(
      [
        { type: 'start', scripts: [{ id: 's', code: 'globalStorage.g = 1' }], storage: { character: '', mud: '', global: '' }, vars: {} },
        run(INC),
        run(INC),
        run('send(storage.n)'),
        { type: 'vars', vars: {} },
        run('mudStorage.m = true storage.n = 2'),
        run('storage.loop = storage'),
        run('storage.loop = nil'),
      ],
      host,
    );
    expect(replies.map((reply) => reply.changed)).toEqual([
      { global: ok('{["g"]=1}') },
      { character: ok('{["n"]=1}') },
      { character: ok('{["n"]=2}') },
      undefined,
      undefined,
      { mud: ok('{["m"]=true}') },
      { character: { error: "a table inside itself can't be saved" } },
      { character: ok('{["n"]=2}') },
    ]);
  });

  it('come with the ops of a tempTimer, and leave out the character on a tab without one', async () => {
    const host = stillHost();
    const replies: LuaReply[] = [];
    const server = new LuaServer(host, (reply) => replies.push(reply));
    server.receive({
      id: 1,
      req: { type: 'start', scripts: [{ id: 't', code: `tempTimer(0, function() ${INC} end)` }], storage: NO_STORAGE, vars: {} },
    });
    while (replies.length < 1) await new Promise((done) => setTimeout(done, 5));
    server.timerDue(1);
    while (replies.length < 3) await new Promise((done) => setTimeout(done, 5));
    expect(replies.map((reply) => [reply.id, reply.changed])).toEqual([
      [1, undefined],
      [null, undefined],
      [null, { mud: ok('{["n"]=1}') }],
    ]);
  });

  it('wait a little while more requests wait behind, though the clock cannot see the writing', async () => {
    const host = stillHost();
    const [start] = await playInTurn([{ type: 'start', scripts: [], storage: NO_STORAGE, vars: {} }], host);
    expect(start.changed).toBeUndefined();
    const replies = await play(
      [{ type: 'vars', vars: {} }, ...[1, 2, 3].map((): LuaRequestBody => ({ type: 'run', chunk: 'r', code: INC }))],
      host,
    );
    expect(replies.map((reply) => reply.changed)).toEqual([undefined, { mud: ok('{["n"]=1}') }, undefined, { mud: ok('{["n"]=3}') }]);
  });

  it('of a table slow to write wait their turn, then come by themselves', async () => {
    // Every reading of the clock moves it on a millisecond, so that writing takes time.
    let now = 0;
    const host = new LuaHost(
      () => LuaState.create(factory),
      { set() {}, clear() {} },
      () => (now += 1),
    );
    const replies: LuaReply[] = [];
    const jobs: (() => void)[] = [];
    const server = new LuaServer(
      host,
      (reply) => replies.push(reply),
      (job) => jobs.push(job),
    );
    const requests: LuaRequestBody[] = [
      { type: 'start', scripts: [], storage: NO_STORAGE, vars: {} },
      { type: 'run', chunk: 'r', code: INC },
      { type: 'run', chunk: 'r', code: INC },
    ];
    requests.forEach((req, i) => server.receive({ id: i + 1, req }));
    while (replies.length < 3) await new Promise((done) => setTimeout(done, 5));
    expect(replies.map((reply) => reply.changed)).toEqual([undefined, { mud: ok('{["n"]=1}') }, undefined]);
    for (let round = 0; round < 200 && replies.length < 4; round++) {
      expect(jobs).toHaveLength(1);
      jobs.shift()!();
      await new Promise((done) => setTimeout(done, 0));
    }
    expect(replies[3]).toEqual({ id: null, changed: { mud: ok('{["n"]=2}') } });
    expect(jobs).toEqual([]);
  });
});
