// One Lua 5.4 state in wasmoon: created with a counted allocator under a memory cap, no proxies
// and no object injection, and used only through the C API and our own converter. Player code
// is never loaded here: the prelude's own `load` (text only) compiles it.
import type { LuaFactory } from 'wasmoon';
import { LUA_MULTRET, LUA_OK, LUA_REGISTRYINDEX, type RawLua } from './c-api';
import { ConvertError, LuaConverter, type LuaIn, type LuaOut } from './convert';

export const MEMORY_LIMIT = 64 * 1024 * 1024;

/** A page function that Lua calls: plain values in, at most one plain value out. */
export type HostFunction = (args: LuaOut[]) => LuaIn | void;

/** A call into Lua failed outside any protection of the prelude's own. */
export class LuaCallError extends Error {}

/** The emscripten runtime unwinds a Lua error as a thrown number; it must pass through untouched. */
const isLuaUnwind = (error: unknown): boolean => typeof error === 'number';

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export class LuaState {
  readonly convert: LuaConverter;
  private readonly L: number;
  private pendingCall: { ref: number; field: string | null; args: readonly LuaIn[] } | null = null;
  private readonly trampoline: number;

  private constructor(
    private readonly lua: RawLua,
    L: number,
  ) {
    this.L = L;
    this.convert = new LuaConverter(lua);
    // Arguments are pushed inside the protected call, so a memory error while building them is
    // a Lua error like any other rather than a panic.
    this.trampoline = this.cFunction((L) => {
      const call = this.pendingCall!;
      lua._lua_rawgeti(L, LUA_REGISTRYINDEX, BigInt(call.ref));
      if (call.field !== null) {
        this.convert.pushString(L, call.field);
        lua._lua_rawget(L, -2);
        lua._lua_rotate(L, 1, 1);
        lua._lua_settop(L, 1);
      }
      for (const arg of call.args) this.convert.push(L, arg);
      return () => {
        lua._lua_callk(L, call.args.length, LUA_MULTRET, 0, 0);
        return lua._lua_gettop(L);
      };
    });
  }

  /** A fresh state with the standard libraries and the memory cap. */
  static async create(factory: LuaFactory): Promise<LuaState> {
    const engine = await factory.createEngine({ traceAllocations: true, enableProxy: false, injectObjects: false, openStandardLibs: true });
    engine.global.setMemoryMax(MEMORY_LIMIT);
    return new LuaState(engine.global.lua.module as unknown as RawLua, engine.global.address);
  }

  /**
   * A C function around `body`. JS exceptions never cross into the wasm code: they become Lua
   * errors raised after the JS frame has let go of them. `body` may answer a continuation that
   * runs outside that catch, for work that may itself raise a Lua error.
   */
  cFunction(body: (L: number) => number | (() => number)): number {
    const lua = this.lua;
    return lua.addFunction((L: number) => {
      let failure: string | null = null;
      let result: number | (() => number) = 0;
      try {
        result = body(L);
      } catch (error) {
        if (isLuaUnwind(error)) throw error;
        failure = errorText(error);
      }
      if (failure !== null) {
        lua._lua_settop(L, 0);
        this.convert.pushString(L, failure);
        return lua._lua_error(L);
      }
      return typeof result === 'function' ? result() : result;
    }, 'ii');
  }

  /** A C function that reads its arguments and pushes the host function's answer. */
  hostFunction(fn: HostFunction): number {
    return this.cFunction((L) => {
      const args: LuaOut[] = [];
      for (let i = 1, top = this.lua._lua_gettop(L); i <= top; i++) args.push(this.convert.read(L, i));
      const answer = fn(args);
      if (answer === undefined) return 0;
      return () => {
        this.convert.push(L, answer);
        return 1;
      };
    });
  }

  /** A C function answering the clock in seconds: the count hook reads it every 1000 instructions. */
  clockFunction(seconds: () => number): number {
    return this.lua.addFunction((L: number) => {
      this.lua._lua_pushnumber(L, seconds());
      return 1;
    }, 'ii');
  }

  /** Sets a global table of C functions. */
  setFunctions(name: string, functions: Record<string, number>): void {
    const lua = this.lua;
    const L = this.L;
    lua._lua_createtable(L, 0, Object.keys(functions).length);
    for (const [key, pointer] of Object.entries(functions)) {
      this.convert.pushString(L, key);
      lua._lua_pushcclosure(L, pointer, 0);
      lua._lua_rawset(L, -3);
    }
    this.setGlobal(name);
  }

  /** Compiles a chunk of our own (text only) and answers a registry reference to it. */
  loadChunk(source: string, name: string): number {
    const lua = this.lua;
    const bytes = new TextEncoder().encode(source);
    const text = lua._malloc(bytes.length + 1);
    const label = this.cString(name);
    const mode = this.cString('t');
    lua.HEAPU8.set(bytes, text);
    try {
      if (lua._luaL_loadbufferx(this.L, text, bytes.length, label, mode) !== LUA_OK) throw new LuaCallError(this.popError());
      return lua._luaL_ref(this.L, LUA_REGISTRYINDEX);
    } finally {
      [text, label, mode].forEach((pointer) => lua._free(pointer));
    }
  }

  /** Calls the function under `ref` (or its field `field` when `ref` is a table), protected. */
  call(ref: number, field: string | null, args: readonly LuaIn[] = []): LuaOut[] {
    const lua = this.lua;
    const L = this.L;
    lua._lua_settop(L, 0);
    this.pendingCall = { ref, field, args };
    lua._lua_pushcclosure(L, this.trampoline, 0);
    const status = lua._lua_pcallk(L, 0, LUA_MULTRET, 0, 0, 0);
    this.pendingCall = null;
    if (status !== LUA_OK) throw new LuaCallError(this.popError());
    const results: LuaOut[] = [];
    for (let i = 1, top = lua._lua_gettop(L); i <= top; i++) results.push(this.convert.read(L, i));
    lua._lua_settop(L, 0);
    return results;
  }

  /** Calls a chunk and keeps its first result in the registry (the prelude's table of entry points). */
  callForRef(ref: number, args: readonly LuaIn[]): number {
    const lua = this.lua;
    const L = this.L;
    lua._lua_settop(L, 0);
    this.pendingCall = { ref, field: null, args };
    lua._lua_pushcclosure(L, this.trampoline, 0);
    const status = lua._lua_pcallk(L, 0, 1, 0, 0, 0);
    this.pendingCall = null;
    if (status !== LUA_OK) throw new LuaCallError(this.popError());
    return lua._luaL_ref(L, LUA_REGISTRYINDEX);
  }

  /** Pops the top of the stack into a global. */
  setGlobal(name: string): void {
    const label = this.cString(name);
    this.lua._lua_setglobal(this.L, label);
    this.lua._free(label);
  }

  private popError(): string {
    const value = this.convert.read(this.L, -1);
    this.lua._lua_settop(this.L, 0);
    return typeof value === 'string' ? value : "(an error that isn't text)";
  }

  private cString(text: string): number {
    const bytes = new TextEncoder().encode(text);
    const pointer = this.lua._malloc(bytes.length + 1);
    if (!pointer) throw new ConvertError('out of memory');
    this.lua.HEAPU8.set(bytes, pointer);
    this.lua.HEAPU8[pointer + bytes.length] = 0;
    return pointer;
  }
}
