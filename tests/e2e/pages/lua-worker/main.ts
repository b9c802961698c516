// Real Lua workers behind real bridges, driven by the test as `window.qmLua`.
import { LuaFactory } from 'wasmoon';
import wasmUrl from 'wasmoon/dist/glue.wasm?url';
import { LuaBridge } from '../../../../web/core/lua/bridge';
import { spawnLuaWorker } from '../../../../web/core/lua/spawn';
import type { LuaRequestBody } from '../../../../web/core/lua/protocol';
import type { LineResult, LuaOp } from '../../../../web/core/lua/lua-bridge-api';
import { LuaHost } from '../../../../web/workers/lua/lua-host';
import { LuaState } from '../../../../web/workers/lua/lua-state';

const NO_STORAGE = { character: null, mud: '', global: '' };

/** A started bridge with what reached its owner. */
async function started(scripts: { id: string; code: string }[] = []) {
  const deaths: string[] = [];
  const unsolicited: LuaOp[][] = [];
  const bridge = new LuaBridge(
    (ops) => unsolicited.push(ops),
    (_bridge, message) => deaths.push(message),
    spawnLuaWorker,
  );
  const { ops } = await bridge.start(scripts, NO_STORAGE, {});
  return { bridge, deaths, unsolicited, ops };
}

async function request(bridge: LuaBridge, req: LuaRequestBody, lines: LineResult[] = []): Promise<LuaOp[]> {
  switch (req.type) {
    case 'vars':
      await bridge.setVars(req.vars);
      return [];
    case 'run':
      return bridge.run(req.chunk, req.code, req.matches, req.line);
    case 'event':
      return bridge.event(req.name, req.args);
    case 'gmcp':
      return bridge.gmcp(req.pkg, req.data);
    case 'actions': {
      const reply = await bridge.actions(req.line, req.text, req.actions);
      lines.push(reply.line);
      return reply.ops;
    }
    default:
      throw new Error(`not played here: ${req.type}`);
  }
}

const errorText = (error: unknown) => (error instanceof Error ? `${error.name}: ${error.message}` : String(error));

(window as unknown as { qmLua: unknown }).qmLua = {
  /** Starts the scripts, sends the requests and answers every op in order. */
  async play(scripts: { id: string; code: string }[], requests: LuaRequestBody[]): Promise<LuaOp[]> {
    const lua = await started(scripts);
    const all = [...lua.ops];
    for (const req of requests) all.push(...(await request(lua.bridge, req)));
    lua.bridge.dispose();
    return all;
  },

  /** The same, with the line result of every "actions" request. */
  async playLines(scripts: { id: string; code: string }[], requests: LuaRequestBody[]): Promise<{ ops: LuaOp[]; lines: LineResult[] }> {
    const lua = await started(scripts);
    const ops = [...lua.ops];
    const lines: LineResult[] = [];
    for (const req of requests) ops.push(...(await request(lua.bridge, req, lines)));
    lua.bridge.dispose();
    return { ops, lines };
  },

  /** Runs code that Lua's time limit cannot stop, then code on a new worker. */
  async stall(code: string): Promise<{ error: string; deaths: string[]; ms: number; next: LuaOp[] }> {
    const lua = await started();
    const at = performance.now();
    const error = await lua.bridge.run('stall', code).then(() => 'answered', errorText);
    const ms = performance.now() - at;
    const next = await started([{ id: 'next', code: 'send("working")' }]);
    next.bridge.dispose();
    return { error, deaths: lua.deaths, ms, next: next.ops };
  },

  /**
   * The same tight loop (best of `rounds`, in ms) in a bare state and as player code under the
   * prelude's count hook, on this page's own thread.
   */
  async hookCost(loop: string, rounds: number): Promise<{ bare: number; hooked: number; errors: LuaOp[] }> {
    const factory = new LuaFactory(wasmUrl);
    const bare = await LuaState.create(factory);
    const chunk = bare.loadChunk(loop, '=bare');
    const host = new LuaHost(() => LuaState.create(factory), { set() {}, clear() {} });
    await host.start([], NO_STORAGE, {});
    const best = (run: () => void) => {
      let fastest = Infinity;
      for (let i = 0; i < rounds; i++) {
        const at = performance.now();
        run();
        fastest = Math.min(fastest, performance.now() - at);
      }
      return fastest;
    };
    const result = { bare: best(() => bare.call(chunk, null)), hooked: best(() => host.run('loop', loop)) };
    return { ...result, errors: host.take() };
  },

  /** A tempTimer's ops reach the owner without a request. */
  async timer(): Promise<LuaOp[][]> {
    const lua = await started([{ id: 't', code: 'tempTimer(0.05, function() send("tick") end)' }]);
    while (lua.unsolicited.length === 0) await new Promise((done) => setTimeout(done, 10));
    lua.bridge.dispose();
    return lua.unsolicited;
  },
};
