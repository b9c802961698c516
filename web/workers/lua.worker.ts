// A tab's Lua worker: one Lua state, answering its bridge's requests in order. The engine's
// wasm file is one of the app's own assets, never fetched from elsewhere.
import { LuaFactory } from 'wasmoon';
import wasmUrl from 'wasmoon/dist/glue.wasm?url';
import type { LuaReply, LuaRequest } from '../core/lua/protocol';
import { LuaHost } from './lua/lua-host';
import { LuaServer, WorkerTimers } from './lua/lua-server';
import { LuaState } from './lua/lua-state';

const scope = self as unknown as DedicatedWorkerGlobalScope;
const factory = new LuaFactory(wasmUrl);
const timers = new WorkerTimers((id) => server.timerDue(id));
const host = new LuaHost(() => LuaState.create(factory), timers);
const server = new LuaServer(host, (reply: LuaReply) => scope.postMessage(reply));

scope.onmessage = (event: MessageEvent<LuaRequest>) => server.receive(event.data);
