// The part of the Lua C API that the worker uses, called on wasmoon's raw exports. wasmoon's own
// wrappers pass strings as NUL-terminated UTF-8 and its value converter breaks on null, deep
// nesting, big integers and NUL bytes, so values cross through these calls only.

/** The raw module: exports take and give pointers into the wasm memory. */
export interface RawLua {
  HEAPU8: Uint8Array;
  HEAPU32: Uint32Array;
  _malloc(size: number): number;
  _free(pointer: number): void;
  addFunction(fn: (...args: number[]) => number | void, signature: string): number;
  _lua_absindex(L: number, idx: number): number;
  _lua_gettop(L: number): number;
  _lua_settop(L: number, idx: number): void;
  _lua_rotate(L: number, idx: number, n: number): void;
  _lua_checkstack(L: number, n: number): number;
  _lua_type(L: number, idx: number): number;
  _lua_toboolean(L: number, idx: number): number;
  _lua_tonumberx(L: number, idx: number, isnum: number): number;
  _lua_tointegerx(L: number, idx: number, isnum: number): bigint;
  _lua_isinteger(L: number, idx: number): number;
  _lua_tolstring(L: number, idx: number, len: number): number;
  _lua_pushnil(L: number): void;
  _lua_pushboolean(L: number, b: number): void;
  _lua_pushnumber(L: number, n: number): void;
  _lua_pushinteger(L: number, n: bigint): void;
  _lua_pushlstring(L: number, s: number, len: number): number;
  _lua_pushcclosure(L: number, fn: number, n: number): void;
  _lua_createtable(L: number, narr: number, nrec: number): void;
  _lua_rawget(L: number, idx: number): number;
  _lua_rawgeti(L: number, idx: number, n: bigint): number;
  _lua_rawset(L: number, idx: number): void;
  _lua_rawseti(L: number, idx: number, n: bigint): void;
  _lua_setglobal(L: number, name: number): void;
  _lua_next(L: number, idx: number): number;
  _lua_callk(L: number, nargs: number, nresults: number, ctx: number, k: number): void;
  _lua_pcallk(L: number, nargs: number, nresults: number, errfunc: number, ctx: number, k: number): number;
  _lua_error(L: number): number;
  _luaL_loadbufferx(L: number, buff: number, size: number, name: number, mode: number): number;
  _luaL_ref(L: number, t: number): number;
}

export const LUA_REGISTRYINDEX = -1001000;
export const LUA_MULTRET = -1;
export const LUA_OK = 0;

/** Lua's type tags, as `lua_type` answers them. */
export const LuaType = { None: -1, Nil: 0, Boolean: 1, Number: 3, String: 4, Table: 5 } as const;
