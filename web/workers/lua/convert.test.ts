import { beforeAll, describe, expect, it } from 'vitest';
import { LuaFactory } from 'wasmoon';
import type { LuaIn } from './convert';
import { LuaState } from './lua-state';
import { parseLuaError } from './lua-error';

let lua: LuaState;
let describeValue: number;
let identity: number;
let build: number;

beforeAll(async () => {
  lua = await LuaState.create(new LuaFactory());
  // What Lua itself sees of a value: its type, length, math type and a few probes.
  describeValue = lua.loadChunk(
    `return function(v)
      local t = type(v)
      if t == "string" then return t .. ":" .. #v .. ":" .. v:byte(1, -1) end
      if math.type(v) == "integer" then return "integer:" .. tostring(v) .. ":" .. tostring(1 / v) end
      if t == "number" then return "float:" .. string.format("%.17g", v) .. ":" .. tostring(1 / v) end
      if t == "table" then
        local n = 0
        for _ in pairs(v) do n = n + 1 end
        local depth, at = 0, v
        while type(at) == "table" do depth = depth + 1; at = at[1] or at.next end
        return "table:" .. n .. ":" .. depth .. ":" .. tostring(v[2]) .. ":" .. tostring(v.__proto__)
      end
      return tostring(v)
    end`,
    '=describe',
  );
  describeValue = lua.callForRef(describeValue, []);
  identity = lua.callForRef(lua.loadChunk('return function(...) return ... end', '=id'), []);
  build = lua.callForRef(lua.loadChunk('return function(code) return load(code)() end', '=build'), []);
});

const seen = (value: LuaIn) => lua.call(describeValue, null, [value])[0];

const nested = (levels: number): LuaIn => (levels === 0 ? 'end' : [nested(levels - 1)]);

describe('values into Lua', () => {
  it.each<[string, LuaIn, string]>([
    ['a text keeps a NUL byte and its length', 'a\u0000b', 'string:3:97'],
    ['a text goes as UTF-8', 'é', 'string:2:195'],
    ['an integral number is an integer', 42, 'integer:42:0.023809523809524'],
    ['an integer past 2^53 stays exact', 2 ** 53 + 2, 'integer:9007199254740994:1.1102230246252e-16'],
    ['a number at 2^63 is a float, not a wrapped integer', 2 ** 63, 'float:9.2233720368547758e+18:1.0842021724855e-19'],
    ['negative zero stays a float with its sign', -0, 'float:-0:-inf'],
    ['a fraction is a float', 1.5, 'float:1.5:0.66666666666667'],
    ['a bigint within int64 is an exact integer', 2n ** 62n + 1n, 'integer:4611686018427387905:2.168404344971e-19'],
    ['null is nil', null, 'nil'],
    ['a list is indexed from 1, holes and nulls left out', [1, null, 3], 'table:2:1:nil:nil'],
    ['an object is keyed by member name, "__proto__" included', JSON.parse('{"__proto__": 1, "b": 2}'), 'table:2:1:nil:1'],
    ['20 levels of lists arrive, the 21st is nil', nested(25), 'table:1:20:nil:nil'],
  ])('%s', (_name, value, lua) => {
    expect(seen(value)).toBe(lua);
  });

  it('passes many values in one call and leaves the stack as it was', () => {
    const values = Array.from({ length: 300 }, (_, i) => ({ i, list: [i] }));
    expect(lua.call(identity, null, values)).toEqual(values.map((value) => ({ i: value.i, list: [value.i] })));
  });
});

describe('values out of Lua', () => {
  it.each<[string, string, unknown]>([
    ['a list', 'return {1, 2, "x"}', [1, 2, 'x']],
    ['a map', 'return {a = 1, [2] = true}', { a: 1, 2: true }],
    ['an empty table', 'return {}', {}],
    ['invalid UTF-8 becomes U+FFFD', 'return "a\\255b"', 'a\uFFFDb'],
    ['a NUL byte survives', 'return "a\\0b"', 'a\u0000b'],
    ['a function, as nothing the page can hold', 'return print', null],
    ['the largest integer, as near as a JS number comes', 'return math.maxinteger', 2 ** 63],
  ])('%s', (_name, code, value) => {
    expect(lua.call(build, null, [code])[0]).toEqual(value);
  });

  it('stops a table inside itself at the depth limit', () => {
    let at = lua.call(build, null, ['local t = {} t.t = t return t'])[0] as Record<string, unknown>;
    let depth = 1;
    while (at.t) {
      at = at.t as Record<string, unknown>;
      depth++;
    }
    expect(depth).toBe(20);
    expect(at.t).toBe(null);
  });
});

describe('parseLuaError', () => {
  it.each([
    ['item:3: boom', { chunk: 'item', line: 3, message: 'boom' }],
    ['  a b:12: two: parts \n', { chunk: 'a b', line: 12, message: 'two: parts' }],
    ['no position here', { chunk: null, line: null, message: 'no position here' }],
    ['x:y:1: odd', { chunk: null, line: null, message: 'x:y:1: odd' }],
    ['item:2:no blank', { chunk: null, line: null, message: 'item:2:no blank' }],
    ['not enough memory', { chunk: null, line: null, message: 'used too much memory and was stopped' }],
  ])('%j', (text, parsed) => {
    expect(parseLuaError(text)).toEqual(parsed);
  });
});
