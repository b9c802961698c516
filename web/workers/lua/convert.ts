// Page values into Lua and back, over the C API. Strings go as UTF-8 bytes with their lengths
// (NUL kept), tables are built raw (no metamethod runs), and nesting stops at MAX_DEPTH levels
// (arrays and objects alike), so no page value can reach Lua by reference or overflow its stack.
import { LuaType, type RawLua } from './c-api';

/** A value the page hands to Lua. */
export type LuaIn = string | number | bigint | boolean | null | undefined | readonly LuaIn[] | { readonly [key: string]: LuaIn };

/** A value read back from Lua: integers beyond 2^53 lose precision as JS numbers do. */
export type LuaOut = string | number | boolean | null | LuaOut[] | { [key: string]: LuaOut };

/** The value itself is level 1; a table nested deeper than this becomes nil on the way in and null on the way out. */
export const MAX_DEPTH = 20;

const INT64_LIMIT = 2 ** 63;

/** A failure of the converter itself, as opposed to a Lua error passing through. */
export class ConvertError extends Error {}

export class LuaConverter {
  private scratch = 0;
  private scratchSize = 0;
  private readonly lengthCell: number;
  private readonly encoder = new TextEncoder();
  private readonly decoder = new TextDecoder();

  constructor(private readonly lua: RawLua) {
    this.lengthCell = lua._malloc(4);
  }

  /** Pushes one value; absent and null give nil. */
  push(L: number, value: LuaIn, level = 1): void {
    const lua = this.lua;
    if (!lua._lua_checkstack(L, 3)) throw new ConvertError('the value is nested too deeply for the Lua stack');
    if (value === null || value === undefined) lua._lua_pushnil(L);
    else if (typeof value === 'boolean') lua._lua_pushboolean(L, value ? 1 : 0);
    else if (typeof value === 'number') this.pushNumber(L, value);
    else if (typeof value === 'bigint') {
      if (value >= -(2n ** 63n) && value < 2n ** 63n) lua._lua_pushinteger(L, value);
      else lua._lua_pushnumber(L, Number(value));
    } else if (typeof value === 'string') this.pushString(L, value);
    else if (level > MAX_DEPTH) lua._lua_pushnil(L);
    else if (Array.isArray(value)) this.pushArray(L, value, level);
    else this.pushObject(L, value as { readonly [key: string]: LuaIn }, level);
  }

  pushString(L: number, text: string): void {
    const bytes = this.encoder.encode(text);
    const at = this.room(bytes.length);
    this.lua.HEAPU8.set(bytes, at);
    this.lua._lua_pushlstring(L, at, bytes.length);
  }

  /** Reads the value at `idx`; functions, userdata and threads read as null. */
  read(L: number, idx: number, level = 1): LuaOut {
    const lua = this.lua;
    switch (lua._lua_type(L, idx)) {
      case LuaType.Boolean:
        return lua._lua_toboolean(L, idx) !== 0;
      case LuaType.Number:
        return lua._lua_isinteger(L, idx) ? Number(lua._lua_tointegerx(L, idx, 0)) : lua._lua_tonumberx(L, idx, 0);
      case LuaType.String:
        return this.readString(L, idx);
      case LuaType.Table:
        return level > MAX_DEPTH ? null : this.readTable(L, idx, level);
      default:
        return null;
    }
  }

  /** The string at `idx` (only call on a string: a number would be converted in place). */
  readString(L: number, idx: number): string {
    const at = this.lua._lua_tolstring(L, idx, this.lengthCell);
    const length = this.lua.HEAPU32[this.lengthCell >> 2];
    return this.decoder.decode(this.lua.HEAPU8.subarray(at, at + length));
  }

  private pushNumber(L: number, value: number): void {
    // -0 stays a float so its sign survives; integral values beyond int64 would wrap as integers.
    if (Number.isInteger(value) && !Object.is(value, -0) && value >= -INT64_LIMIT && value < INT64_LIMIT)
      this.lua._lua_pushinteger(L, BigInt(value));
    else this.lua._lua_pushnumber(L, value);
  }

  private pushArray(L: number, items: readonly LuaIn[], level: number): void {
    const lua = this.lua;
    lua._lua_createtable(L, items.length, 0);
    items.forEach((item, i) => {
      if (item === null || item === undefined) return;
      this.push(L, item, level + 1);
      lua._lua_rawseti(L, -2, BigInt(i + 1));
    });
  }

  private pushObject(L: number, members: { readonly [key: string]: LuaIn }, level: number): void {
    const lua = this.lua;
    const keys = Object.keys(members);
    lua._lua_createtable(L, 0, keys.length);
    for (const key of keys) {
      const member = members[key];
      if (member === null || member === undefined) continue;
      this.pushString(L, key);
      this.push(L, member, level + 1);
      lua._lua_rawset(L, -3);
    }
  }

  private readTable(L: number, idx: number, level: number): LuaOut {
    const lua = this.lua;
    if (!lua._lua_checkstack(L, 3)) return null;
    const table = lua._lua_absindex(L, idx);
    const entries: [string | number, LuaOut][] = [];
    lua._lua_pushnil(L);
    while (lua._lua_next(L, table)) {
      const keyType = lua._lua_type(L, -2);
      const key = keyType === LuaType.String ? this.readString(L, -2) : keyType === LuaType.Number ? (this.read(L, -2) as number) : null;
      if (key !== null) entries.push([key, this.read(L, -1, level + 1)]);
      lua._lua_settop(L, -2);
    }
    const isList =
      entries.length > 0 && entries.every(([key]) => typeof key === 'number' && Number.isInteger(key) && key >= 1 && key <= entries.length);
    if (isList) {
      const list: LuaOut[] = new Array(entries.length);
      for (const [key, value] of entries) list[(key as number) - 1] = value;
      return list;
    }
    const members: { [key: string]: LuaOut } = Object.create(null);
    for (const [key, value] of entries) members[String(key)] = value;
    return members;
  }

  /** A scratch buffer of at least `size` bytes; Lua copies what is pushed from it. */
  private room(size: number): number {
    if (size > this.scratchSize) {
      if (this.scratch) this.lua._free(this.scratch);
      this.scratchSize = Math.max(size, 2 * this.scratchSize, 256);
      this.scratch = this.lua._malloc(this.scratchSize);
      if (!this.scratch) {
        this.scratchSize = 0;
        throw new ConvertError('out of memory for a text');
      }
    }
    return this.scratch;
  }
}
